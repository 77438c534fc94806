/*
 * Checks gtk::with_backend, which takes a null-terminated environment array and the user's
 * GDK_BACKEND. When the user had none, it drops the GDK_BACKEND entry; otherwise it sets the entry
 * to that value, even an empty one.
 */
#include "platform/linux/gtk_backend.h"

#include <gtest/gtest.h>

namespace kavren {
namespace {

TEST(GtkBackendTest, TheUsersBackendGoesBackIntoAnEnvironment) {
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    std::optional<std::string> backend;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"unset by the user", {"A=1", "GDK_BACKEND=x11", "B=2"}, std::nullopt, {"A=1", "B=2"}},
      {"the user's own", {"A=1", "GDK_BACKEND=x11"}, "wayland", {"A=1", "GDK_BACKEND=wayland"}},
      {"an empty value is a value", {"GDK_BACKEND=x11"}, "", {"GDK_BACKEND="}},
      {"only that name",
       {"GDK_BACKENDS=x", "MY_GDK_BACKEND=y"},
       std::nullopt,
       {"GDK_BACKENDS=x", "MY_GDK_BACKEND=y"}},
      {"an empty environment", {}, "x11", {"GDK_BACKEND=x11"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> owned = c.environment;
    std::vector<char*> entries;
    // owned keeps the strings alive while entries points into them. The trailing nullptr ends the
    // array, as in environ.
    for (std::string& entry : owned) entries.push_back(entry.data());
    entries.push_back(nullptr);
    EXPECT_EQ(gtk::with_backend(entries.data(), c.backend), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace kavren
