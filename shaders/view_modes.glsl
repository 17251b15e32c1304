// Included by the scene, water and particle programs; only their variants built with VIEW_MODES
// defined take it in, and write one term of the frame in place of its colour. The numbers are
// the choices of the setting debug.view, in its order.
#ifdef VIEW_MODES
uniform int viewMode;
uniform vec2 viewDepthRange;   // the camera's near and far distances

const int viewAlbedo = 1;
const int viewLighting = 2;
const int viewNormals = 3;
const int viewShadow = 4;
const int viewOcclusion = 5;
const int viewSpecular = 6;
const int viewWaterReflection = 7;
const int viewWaterRefraction = 8;
const int viewWaterFresnel = 9;
const int viewSmokeOverdraw = 10;
const int viewDepth = 11;

// A number shown as it is: the window encodes what it is given as sRGB, so the value is decoded
// first and the window's byte reads value * 255.
vec3 shownAsStored(vec3 value)
{
    vec3 clamped = clamp(value, 0.0, 1.0);
    return mix(clamped / 12.92, pow((clamped + 0.055) / 1.055, vec3(2.4)), step(0.04045, clamped));
}

// Distance along the view axis from 0 at the near plane to 1 at the far one.
float linearViewDepth()
{
    float near = viewDepthRange.x;
    float far = viewDepthRange.y;
    float distance = near * far / (far - gl_FragCoord.z * (far - near));
    return (distance - near) / (far - near);
}

// The albedo a scene surface is lit with: white in the lighting view, black in the specular view,
// where only the specular term is left, its own in the others.
vec3 viewedAlbedo(vec3 albedo)
{
    if (viewMode == viewLighting)
        return vec3(1.0);
    if (viewMode == viewSpecular)
        return vec3(0.0);
    return albedo;
}

// What a scene surface writes: litColor is its colour before the haze, lit with viewedAlbedo.
// The water's views and the overdraw show the scene black behind.
vec3 sceneViewColor(vec3 albedo, vec3 litColor, vec3 normal, float sunVisibility, float ambientVisibility)
{
    switch (viewMode) {
    case viewAlbedo:
        return albedo;
    case viewLighting:
    case viewSpecular:
        return litColor;
    case viewNormals:
        return shownAsStored(normal * 0.5 + 0.5);
    case viewShadow:
        return shownAsStored(vec3(sunVisibility));
    case viewOcclusion:
        return shownAsStored(vec3(ambientVisibility));
    case viewDepth:
        return shownAsStored(vec3(linearViewDepth()));
    default:
        return vec3(0.0);
    }
}

// What the water surface writes. It takes no shadow and no occlusion (1 in those views); its
// albedo is its own colour, its light the daylight that colour follows and its highlights; its
// normal is the rippled one its sheen is mirrored in.
vec3 waterViewColor(vec3 reflection, vec3 refraction, float reflectedShare, vec3 normal, vec3 highlight, vec3 tint,
                    vec3 daylight)
{
    switch (viewMode) {
    case viewAlbedo:
        return tint;
    case viewLighting:
        return daylight + highlight;
    case viewNormals:
        return shownAsStored(normal * 0.5 + 0.5);
    case viewShadow:
    case viewOcclusion:
        return vec3(1.0);
    case viewSpecular:
        return highlight;
    case viewWaterReflection:
        return reflection;
    case viewWaterRefraction:
        return refraction;
    case viewWaterFresnel:
        return shownAsStored(vec3(reflectedShare));
    case viewDepth:
        return shownAsStored(vec3(linearViewDepth()));
    default:
        return vec3(0.0);
    }
}

// Each sprite fragment drawn adds this under the additive blend: a heat map from black through
// red (4 layers), yellow (16) to white (64 and more).
const vec3 overdrawPerLayer = vec3(1.0 / 4.0, 1.0 / 16.0, 1.0 / 64.0);
#endif
