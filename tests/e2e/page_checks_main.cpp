// The real program over the fixture front-end whose page checks the shell from inside.

#include "e2e/fixture_assets.h"
#include "e2e/fixture_program.h"

int main() { return e2e::run_fixture_program(e2e::fixture_blob()); }
