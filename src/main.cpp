/*
 * Program entry: runs the application, then returns zero once run returns.
 */
#include "app_lib.h"

int main() {
  app_lib::run();
  return 0;
}
