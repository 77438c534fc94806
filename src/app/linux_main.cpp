// Kavren AI on Linux: the GTK + WebKitGTK program.
#include "platform/linux/gtk_startup.h"

int main() { return kavren::gtk::run_program({}); }
