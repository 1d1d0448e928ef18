// The real program over the fixture front-end whose page calls the fs plugin.

#include "e2e/fixture_program.h"
#include "e2e/fs_fixture_assets.h"

int main() { return e2e::run_fixture_program(e2e::fs_fixture_blob()); }
