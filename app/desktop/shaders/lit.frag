#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
flat in vec4 vColor;        // the material's colour
flat in vec4 vEmission;     // rgb: its glow; a: its gloss
flat in vec4 vUvTransform;  // its texture's offset (xy) and scale (zw)
flat in float vShadowed;    // 1 when it receives the sun's shadow
out vec4 outColor;
uniform int uUseTexture;
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform vec3 uAmbient;
uniform int uHasSun;
uniform vec3 uSunDir;    // the way the sunlight travels
uniform vec3 uSunColor;  // colour times intensity
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
// Up to 8 point and spot lights: SceneLights::kMax in DrawList.h.
uniform int uLightCount;
uniform vec3 uLightPos[8];
uniform vec3 uLightDir[8];
uniform vec3 uLightColor[8];
uniform float uLightRange[8];
uniform float uLightCos[8];  // cosine of half the spot angle; -2 for point lights
uniform vec3 uFogColor;
uniform float uFogFar;

float sunShadow(vec3 n) {
    if (uShadows == 0 || vShadowed < 0.5) return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - abs(dot(n, -uSunDir)));
    float lit = 0.0;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * 0.5 * uShadowTexel, p.z - bias));
    return lit * 0.25;
}

void main() {
    vec4 base = vColor;
    if (uUseTexture != 0) base *= texture(uTexture, vUv * vUvTransform.zw + vUvTransform.xy);
    vec3 n = normalize(vNormal);
    vec3 view = normalize(uCameraPos - vWorld);
    vec3 light = uAmbient;
    vec3 spec = vec3(0.0);
    if (uHasSun != 0) {
        vec3 l = -uSunDir;
        float d = max(dot(n, l), 0.0);
        float s = sunShadow(n);
        light += uSunColor * d * s;
        spec += uSunColor * s * pow(max(dot(n, normalize(l + view)), 0.0), 32.0) * vEmission.a;
    }
    for (int i = 0; i < uLightCount; ++i) {
        vec3 to = uLightPos[i] - vWorld;
        float dist = length(to);
        if (dist >= uLightRange[i]) continue;
        vec3 l = to / max(dist, 1e-4);
        float fall = 1.0 - dist / uLightRange[i];
        fall *= fall;
        if (uLightCos[i] > -1.5) {
            float c = dot(-l, uLightDir[i]);
            fall *= smoothstep(uLightCos[i], mix(uLightCos[i], 1.0, 0.25), c);
        }
        light += uLightColor[i] * max(dot(n, l), 0.0) * fall;
    }
    vec3 color = base.rgb * light + spec + vEmission.rgb;
    float fog = clamp((length(uCameraPos - vWorld) / uFogFar - 0.55) / 0.45, 0.0, 1.0);
    outColor = vec4(mix(color, uFogColor, fog * fog), base.a);
}
