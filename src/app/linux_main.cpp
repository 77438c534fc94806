// Command-line stand-in until the window host lands: says what it would open.
#include <cstdio>

int main() {
  std::puts("Kavren AI 1.7.4: would open the main window on kavren://localhost/index.html");
  return 0;
}
