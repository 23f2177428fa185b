#version 330 core
// One quad per particle, from its four corners (gl_VertexID 0..3, a triangle strip):
// facing the camera, or, for a streak, lying along the particle's motion and turned
// towards the camera about it. Those nearer the eye than their own size (a streak's
// length) are left out: right at the lens one would cover the whole picture.
layout(location = 0) in vec4 iPositionSize;
layout(location = 1) in vec4 iColor;
layout(location = 2) in vec4 iAxisLength;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec4 vColor;
out vec2 vCorner;
out float vRound;
out float vDistance;
void main() {
    vec2 c = vec2((gl_VertexID & 1) == 0 ? -0.5 : 0.5, (gl_VertexID & 2) == 0 ? -0.5 : 0.5);
    vec3 center = iPositionSize.xyz;
    float width = iPositionSize.w;
    float height = width;
    vec3 right = uCameraRight;
    vec3 up = uCameraUp;
    vRound = 1.0;
    if (iAxisLength.w > 0.0) {
        vec3 across = cross(iAxisLength.xyz, uCameraPos - center);
        if (dot(across, across) > 1e-8) {
            right = normalize(across);
            up = iAxisLength.xyz;
            height = iAxisLength.w;
            vRound = 0.0;
        }
    }
    vColor = iColor;
    vCorner = c * 2.0;
    if (length(uCameraPos - center) < max(height, width) * 2.0 + 0.3) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);  // outside the picture: nothing is drawn
        vDistance = 0.0;
        return;
    }
    vec3 p = center + right * (c.x * width) + up * (c.y * height);
    gl_Position = uViewProj * vec4(p, 1.0);
    vDistance = length(uCameraPos - p);
}
