// The real program over a fixture front-end, with the host command "e2e_report".

#include "e2e/fixture_assets.h"
#include "twin_host.h"

int main() { return e2e::run_twin(e2e::fixture_blob(), e2e::answer_report); }
