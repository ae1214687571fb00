/* Rasterises SVG files the way the window does (SDL2_image) and writes PNGs, to look at the art.
 *
 *   cc tools/art/preview.c -o /tmp/svg-preview $(pkg-config --cflags --libs sdl2 SDL2_image)
 *   /tmp/svg-preview assets/sprites/Board/board.svg /tmp/board.png [more.svg more.png ...]
 *
 * Each picture is laid over a mid grey so that white and transparent parts both show.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <stdio.h>

int main(int argc, char** argv) {
    int failed = 0;
    if (argc < 3 || argc % 2 == 0) {
        fprintf(stderr, "usage: %s in.svg out.png [in.svg out.png ...]\n", argv[0]);
        return 2;
    }
    SDL_Init(0);
    IMG_Init(IMG_INIT_PNG);
    for (int i = 1; i + 1 < argc; i += 2) {
        SDL_Surface* picture = IMG_Load(argv[i]);
        if (!picture) {
            fprintf(stderr, "%s: %s\n", argv[i], IMG_GetError());
            failed = 1;
            continue;
        }
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, picture->w, picture->h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(out, NULL, SDL_MapRGBA(out->format, 110, 110, 120, 255));
        SDL_BlitSurface(picture, NULL, out, NULL);
        if (IMG_SavePNG(out, argv[i + 1]) != 0) {
            fprintf(stderr, "%s: %s\n", argv[i + 1], IMG_GetError());
            failed = 1;
        }
        SDL_FreeSurface(picture);
        SDL_FreeSurface(out);
    }
    IMG_Quit();
    SDL_Quit();
    return failed;
}
