// An in-memory file tree in either flavour: drive letters and UNC shares with
// case-blind names on Windows, one "/" root on Linux. Links are symbolic links
// to absolute paths; they list as name-surrogate non-folders.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/environment.h"
#include "pc/files.h"

namespace kavren::fake {

struct FakeAttributes {
  bool hidden = false;
  bool system = false;
};

class FakeFiles : public Files {
 public:
  explicit FakeFiles(Flavour flavour = Flavour::windows);
  ~FakeFiles() override;

  // Building the tree; missing parents become folders. Entries list in the
  // order they were added.
  void add_dir(const std::string& path, FakeAttributes attrs = {});
  void add_file(const std::string& path, std::uint64_t size = 0, FakeAttributes attrs = {});
  // A file whose bytes are the text.
  void add_text_file(const std::string& path, std::string_view text);
  void add_link(const std::string& path, const std::string& target);
  // Listing this folder fails with the given text.
  void fail_listing(const std::string& path, const std::string& text);
  // Every later create_dirs or write_file fails with the given text.
  void fail_writes(const std::string& text);

  // What write_file left at the path, if anything.
  std::optional<std::vector<std::uint8_t>> contents(const std::string& path) const;
  int list_calls() const;
  int write_calls() const;

  FileKind kind(const std::string& path) const override;
  Result<void> list(const std::string& path,
                    const std::function<bool(const DirEntry&)>& visit) const override;
  Result<std::string> canonical(const std::string& path) const override;
  Result<std::string> read_file(const std::string& path) const override;
  Result<void> create_dirs(const std::string& path) const override;
  Result<void> write_file(const std::string& path,
                          std::span<const std::uint8_t> bytes) const override;

  struct Node;

 private:
  struct Step {
    std::string name;
    Node* node;
  };
  std::optional<std::vector<Step>> resolve(const std::string& path, bool follow_last,
                                           int hops) const;
  Node* add_node(const std::string& path, int kind);
  std::string text_of(const std::vector<Step>& chain) const;
  std::string missing_text() const;
  std::string lookup_key(std::string_view name) const;

  Flavour flavour_;
  mutable std::mutex mutex_;
  mutable std::map<std::string, std::unique_ptr<Node>> roots_;
  std::optional<std::string> write_error_;
  mutable int list_calls_ = 0;
  mutable int write_calls_ = 0;
};

}  // namespace kavren::fake
