#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
// Per instance (Instance in DrawList.h): the model matrix, the material's colour, its glow
// (rgb) and gloss (a), its texture's offset (xy) and scale (zw), the normal matrix, and 1
// when it receives the sun's shadow.
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aEmission;
layout(location = 9) in vec4 aUvTransform;
layout(location = 10) in mat3 aNormalMatrix;
layout(location = 13) in float aShadowed;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
flat out vec4 vColor;
flat out vec4 vEmission;
flat out vec4 vUvTransform;
flat out float vShadowed;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = aNormalMatrix * aNormal;
    vUv = aUv;
    vShadow = uLightViewProj * world;
    vColor = aColor;
    vEmission = aEmission;
    vUvTransform = aUvTransform;
    vShadowed = aShadowed;
    gl_Position = uViewProj * world;
}
