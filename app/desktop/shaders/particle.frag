#version 330 core
// Unlit: a particle shows its own colour by day and by night, a dot round and soft at the
// edge, a streak soft across its width; far ones fade into the fog like the scene.
in vec4 vColor;
in vec2 vCorner;
in float vRound;
in float vDistance;
out vec4 outColor;
uniform vec3 uFogColor;
uniform float uFogFar;
void main() {
    float edge = vRound > 0.5 ? length(vCorner) : abs(vCorner.x);
    float a = vColor.a * (1.0 - smoothstep(0.6, 1.0, edge));
    if (a <= 0.003) discard;
    float fog = clamp((vDistance / uFogFar - 0.55) / 0.45, 0.0, 1.0);
    outColor = vec4(mix(vColor.rgb, uFogColor, fog * fog), a);
}
