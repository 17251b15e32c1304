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
