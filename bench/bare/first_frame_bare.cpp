// The least a program needs to show the game's first frame: SDL's software renderer on a
// frame in memory of the same size, the same picture drawn, presented once. The start-up
// benchmark runs it beside the game. Usage: first_frame_bare WIDTH HEIGHT [PICTURE]
// (without a picture the frame is the splash's white).
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const int width = argc > 1 ? std::atoi(argv[1]) : 960, height = argc > 2 ? std::atoi(argv[2]) : 640;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return 1;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
    if (!renderer) return 1;
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    if (argc > 3) {
        if (SDL_Surface* picture = IMG_Load(argv[3])) {
            SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
            const SDL_Rect dst{(width - picture->w) / 2, (height - picture->h) / 2, picture->w, picture->h};
            SDL_RenderCopy(renderer, texture, nullptr, &dst);
            SDL_DestroyTexture(texture);
            SDL_FreeSurface(picture);
        }
    }
    SDL_RenderPresent(renderer);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frame);
    SDL_Quit();
    return 0;
}
