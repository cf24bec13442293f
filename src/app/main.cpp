// The program: the shell runs the game's program and ends with its exit code. The command line is not
// used.
#include "app/shell/app_player.h"

int main() {
    return PlayerMain(App_GameProgram());
}
