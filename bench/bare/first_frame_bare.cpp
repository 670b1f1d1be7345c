// The least a program needs to show the game's first frame: SDL's software renderer on a
// frame in memory of the same size, the same picture drawn, presented once. The start-up
// benchmark runs it beside the game. Usage: first_frame_bare WIDTH HEIGHT [PICTURE]
// (without a picture the frame is the splash's white). With BARE_WINDOW set, a window of that
// size and its renderer instead, as the game opens them.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const int width = argc > 1 ? std::atoi(argv[1]) : 960, height = argc > 2 ? std::atoi(argv[2]) : 640;
    const bool windowed = std::getenv("BARE_WINDOW") != nullptr;
    if (SDL_InitSubSystem(windowed ? SDL_INIT_VIDEO | SDL_INIT_EVENTS : SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* window = nullptr;
    SDL_Surface* frame = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (windowed) {
        window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (window) renderer = SDL_CreateRenderer(window, -1, 0);
    } else {
        frame = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
    }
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
    if (frame) SDL_FreeSurface(frame);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
