#pragma once

#include <string>

// A Collada file with one mesh over the three points (0,0,0), (1,0,0) and (0,1,0), whose
// primitive elements (<lines>, <triangles>, <polylist>, ...) are given as text; the vertices
// are "#shape-vertices".
inline std::string colladaWithPrimitives(const std::string& primitives)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <asset><up_axis>Y_UP</up_axis></asset>
  <library_geometries>
    <geometry id="shape"><mesh>
      <source id="shape-positions">
        <float_array id="shape-positions-array" count="9">0 0 0 1 0 0 0 1 0</float_array>
        <technique_common><accessor source="#shape-positions-array" count="3" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common>
      </source>
      <vertices id="shape-vertices"><input semantic="POSITION" source="#shape-positions"/></vertices>
      )" + primitives +
           R"(
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes>
    <visual_scene id="scene"><node id="node"><instance_geometry url="#shape"/></node></visual_scene>
  </library_visual_scenes>
  <scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
}

// Lines and a single point: nothing a triangle draw may show.
inline const std::string linesAndPointPrimitives =
    R"(<lines count="2"><input semantic="VERTEX" source="#shape-vertices" offset="0"/><p>0 1 1 2</p></lines>
      <polylist count="1"><input semantic="VERTEX" source="#shape-vertices" offset="0"/>
        <vcount>1</vcount><p>2</p></polylist>)";

// The one triangle over the three points, with positions only.
inline const std::string trianglePrimitives =
    R"(<triangles count="1"><input semantic="VERTEX" source="#shape-vertices" offset="0"/><p>0 1 2</p></triangles>)";

// The one triangle over the three points with a material whose diffuse colour comes from the
// image "skin-image", whose <image> element holds `imageContent` (its <init_from>).
inline std::string colladaWithImage(const std::string& imageContent)
{
    std::string collada = colladaWithPrimitives(
        R"(<triangles count="1" material="skin"><input semantic="VERTEX" source="#shape-vertices" offset="0"/><p>0 1 2</p></triangles>)");
    collada.insert(collada.find("  <library_geometries>"), R"(  <library_images><image id="skin-image" name="skin">)" +
                                                               imageContent + R"(</image></library_images>
  <library_effects><effect id="skin-effect"><profile_COMMON>
    <newparam sid="skin-surface"><surface type="2D"><init_from>skin-image</init_from></surface></newparam>
    <newparam sid="skin-sampler"><sampler2D><source>skin-surface</source></sampler2D></newparam>
    <technique sid="common"><phong><diffuse><texture texture="skin-sampler" texcoord="UVMap"/></diffuse></phong></technique>
  </profile_COMMON></effect></library_effects>
  <library_materials><material id="skin-material"><instance_effect url="#skin-effect"/></material></library_materials>
)");
    const std::string instance = R"(<instance_geometry url="#shape"/>)";
    collada.replace(
        collada.find(instance), instance.size(),
        R"(<instance_geometry url="#shape"><bind_material><technique_common><instance_material symbol="skin" target="#skin-material"/></technique_common></bind_material></instance_geometry>)");
    return collada;
}
