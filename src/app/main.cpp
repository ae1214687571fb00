// ludo: the Ludo game client.
#include "app/App.hpp"

int main(int argc, char** argv) {
    return ludo::app::App::main(argc, argv);
}
