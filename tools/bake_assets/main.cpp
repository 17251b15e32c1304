// Bakes every model, texture and sky image the scene loads into a data directory. The output
// depends only on this code: the same build always writes the same bytes.
#include <cstdio>
#include <exception>

#include "assets.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data-directory>\n", argc > 0 ? argv[0] : "veldrane_bake_assets");
        return 2;
    }
    try {
        bake::BakeOutput out(argv[1]);
        bake::bakeSun(out);
        bake::bakeIsland(out);
        bake::bakeCampfire(out);
        bake::bakeWater(out);
        bake::bakeEagle(out);
        bake::bakeSkybox(out);
        bake::bakeSmoke(out);
        bake::bakeFlame(out);
        std::printf("baked %zu asset files into %s\n", out.writtenFiles().size(), argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ERROR baking assets into %s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
