/*
 * Copies a material's look into a renderer's own fields and gives shapes their names. The renderer
 * keeps no link to the Material, so a later change to it shows only after another setMaterial, and
 * setColor leaves materialName as it was.
 */
#include "platform/render/MeshRenderer.h"

namespace pw {

void Material::describe(Fields<Material>& f) {
    f.field("name", &Material::name).field("color", &Material::color).field("unlit", &Material::unlit);
}

void MeshRenderer::setMaterial(const Material& m) {
    color = m.color;
    unlit = m.unlit;
    materialName = m.name;
}

namespace {
// Indexed by the enum's value, so the order must follow PrimitiveShape: Car is 10 and takes the
// eleventh name.
constexpr const char* kShapeNames[] = {"Box", "Sphere", "Capsule", "Cylinder", "Plane", "Quad",
                                       "LowWall", "Door", "Table", "Bed", "Car"};
// Stops the build when a shape is added without a name; two names in the wrong order still pass.
static_assert(std::size(kShapeNames) == std::size_t(PrimitiveShape::Count));
} // namespace

const char* shapeName(PrimitiveShape shape) {
    auto i = std::size_t(shape);
    // A negative value turns into a huge size_t, so one comparison rejects both ends; Count, which
    // is 11, also gives "?".
    return i < std::size(kShapeNames) ? kShapeNames[i] : "?";
}

PW_REGISTER_COMPONENT(MeshRenderer) {
    // A new shape needs an entry here as well, since the assert above covers only kShapeNames.
    registerEnum<PrimitiveShape>("PrimitiveShape", {{"Box", PrimitiveShape::Box},
                                                    {"Sphere", PrimitiveShape::Sphere},
                                                    {"Capsule", PrimitiveShape::Capsule},
                                                    {"Cylinder", PrimitiveShape::Cylinder},
                                                    {"Plane", PrimitiveShape::Plane},
                                                    {"Quad", PrimitiveShape::Quad},
                                                    {"LowWall", PrimitiveShape::LowWall},
                                                    {"Door", PrimitiveShape::Door},
                                                    {"Table", PrimitiveShape::Table},
                                                    {"Bed", PrimitiveShape::Bed},
                                                    {"Car", PrimitiveShape::Car}});
    type.field("shape", &MeshRenderer::shape)
        .field("color", &MeshRenderer::color)
        .field("unlit", &MeshRenderer::unlit)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows)
        .field("material", &MeshRenderer::materialName)
        .op("setColor", &MeshRenderer::setColor)
        .op("setMaterial", &MeshRenderer::setMaterial);
}

} // namespace pw
