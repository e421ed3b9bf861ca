/*
 * Keeps one list of entry points and expands it twice: here into the function pointers of Api, and
 * in load into the lookups that fill them. Since both come from the same list, a pointer cannot be
 * declared without also being looked up. A caller creates an Api, passes it to load with a lookup
 * function, and calls through the pointers only once load has returned true.
 */
#pragma once
// The OpenGL entry points the renderer uses, loaded at run time (GL ES 3.0 or desktop GL 3.3 core;
// the renderer sticks to their common part). Private to platform/render.

#include <GL/glcorearb.h>

namespace pw::gl {

// Each X(name, type) pair holds an entry point without its gl prefix and its pointer type from
// glcorearb.h. X(Clear, PFNGLCLEARPROC) becomes a member Clear, filled from the string "glClear".
// A misspelt name still compiles and shows up only as a failed load, and a type of another
// function is not caught either, because load casts whatever it gets. Every entry is required, so
// adding one that a supported driver lacks makes load fail there. The order here is the lookup
// order, which decides the missing name that is reported.
#define PW_GL_FUNCTIONS(X)                                                                         \
    X(GetString, PFNGLGETSTRINGPROC) X(GetIntegerv, PFNGLGETINTEGERVPROC) X(GetError, PFNGLGETERRORPROC) \
    X(Viewport, PFNGLVIEWPORTPROC) X(Scissor, PFNGLSCISSORPROC) X(Enable, PFNGLENABLEPROC)              \
    X(Disable, PFNGLDISABLEPROC) X(Clear, PFNGLCLEARPROC) X(ClearColor, PFNGLCLEARCOLORPROC)            \
    X(DepthFunc, PFNGLDEPTHFUNCPROC) X(DepthMask, PFNGLDEPTHMASKPROC) X(ColorMask, PFNGLCOLORMASKPROC)  \
    X(BlendFuncSeparate, PFNGLBLENDFUNCSEPARATEPROC) X(CullFace, PFNGLCULLFACEPROC) X(FrontFace, PFNGLFRONTFACEPROC)                     \
    X(PolygonOffset, PFNGLPOLYGONOFFSETPROC) X(Finish, PFNGLFINISHPROC) X(Flush, PFNGLFLUSHPROC)        \
    X(CreateShader, PFNGLCREATESHADERPROC) X(ShaderSource, PFNGLSHADERSOURCEPROC)                      \
    X(CompileShader, PFNGLCOMPILESHADERPROC) X(GetShaderiv, PFNGLGETSHADERIVPROC)                      \
    X(GetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC) X(DeleteShader, PFNGLDELETESHADERPROC)              \
    X(CreateProgram, PFNGLCREATEPROGRAMPROC) X(AttachShader, PFNGLATTACHSHADERPROC)                    \
    X(LinkProgram, PFNGLLINKPROGRAMPROC) X(GetProgramiv, PFNGLGETPROGRAMIVPROC)                        \
    X(GetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC) X(UseProgram, PFNGLUSEPROGRAMPROC)                \
    X(DeleteProgram, PFNGLDELETEPROGRAMPROC) X(GetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)        \
    X(Uniform1i, PFNGLUNIFORM1IPROC) X(Uniform1f, PFNGLUNIFORM1FPROC) X(Uniform2f, PFNGLUNIFORM2FPROC)  \
    X(Uniform3f, PFNGLUNIFORM3FPROC) X(Uniform4f, PFNGLUNIFORM4FPROC) X(Uniform4fv, PFNGLUNIFORM4FVPROC) \
    X(UniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC) X(GenBuffers, PFNGLGENBUFFERSPROC)                  \
    X(DeleteBuffers, PFNGLDELETEBUFFERSPROC) X(BindBuffer, PFNGLBINDBUFFERPROC)                        \
    X(BufferData, PFNGLBUFFERDATAPROC) X(BufferSubData, PFNGLBUFFERSUBDATAPROC)                        \
    X(GenVertexArrays, PFNGLGENVERTEXARRAYSPROC) X(DeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)    \
    X(BindVertexArray, PFNGLBINDVERTEXARRAYPROC) X(EnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
    X(VertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC) X(VertexAttribDivisor, PFNGLVERTEXATTRIBDIVISORPROC) \
    X(DrawElementsInstanced, PFNGLDRAWELEMENTSINSTANCEDPROC) X(DrawArrays, PFNGLDRAWARRAYSPROC)        \
    X(DrawElements, PFNGLDRAWELEMENTSPROC) X(GenTextures, PFNGLGENTEXTURESPROC)                        \
    X(DeleteTextures, PFNGLDELETETEXTURESPROC) X(BindTexture, PFNGLBINDTEXTUREPROC)                    \
    X(ActiveTexture, PFNGLACTIVETEXTUREPROC) X(TexImage2D, PFNGLTEXIMAGE2DPROC)                        \
    X(TexParameteri, PFNGLTEXPARAMETERIPROC) X(PixelStorei, PFNGLPIXELSTOREIPROC)                      \
    X(TexSubImage2D, PFNGLTEXSUBIMAGE2DPROC)                                                           \
    X(GenFramebuffers, PFNGLGENFRAMEBUFFERSPROC) X(DeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)    \
    X(BindFramebuffer, PFNGLBINDFRAMEBUFFERPROC) X(FramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC) \
    X(FramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC)                                       \
    X(CheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC) X(GenRenderbuffers, PFNGLGENRENDERBUFFERSPROC) \
    X(DeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC) X(BindRenderbuffer, PFNGLBINDRENDERBUFFERPROC) \
    X(RenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC) X(BlitFramebuffer, PFNGLBLITFRAMEBUFFERPROC)  \
    X(RenderbufferStorageMultisample, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC)                         \
    X(ReadPixels, PFNGLREADPIXELSPROC) X(ReadBuffer, PFNGLREADBUFFERPROC) X(DrawBuffers, PFNGLDRAWBUFFERSPROC)

// Every pointer starts null. After a failed load the entries before the missing one are set, the
// missing one is null and the later ones keep what they held, so such a table must not be called
// through. load does not touch es, so code that runs on desktop GL has to set it to false itself.
struct Api {
#define PW_GL_DECLARE(name, type) type name = nullptr;
    PW_GL_FUNCTIONS(PW_GL_DECLARE)
#undef PW_GL_DECLARE
    bool es = true; ///< GL ES 3 (else desktop GL 3.3 core)
};

using ProcLoader = void* (*)(const char* name);

/// Loads every entry point; false (with the first missing name in `missing`) if one is absent.
[[nodiscard]] bool load(Api& api, ProcLoader loader, const char** missing);

} // namespace pw::gl
