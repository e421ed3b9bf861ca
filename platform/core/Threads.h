#pragma once
// Whether the engine may start worker threads (background scene parsing, font baking). A page
// built without thread support has none; the work then runs on the main thread.

namespace pw {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kWorkerThreads = false;
#else
inline constexpr bool kWorkerThreads = true;
#endif

} // namespace pw
