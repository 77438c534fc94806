#include "platform/fake/fake_files.h"

#include <cctype>
#include <unordered_map>

#include "pc/paths.h"

namespace kavren::fake {

enum NodeKind { kDir = 0, kFile = 1, kLink = 2 };

struct FakeFiles::Node {
  int kind = kDir;
  FakeAttributes attrs;
  std::uint64_t size = 0;
  std::string target;
  std::optional<std::string> list_error;
  std::vector<std::uint8_t> bytes;
  std::vector<std::pair<std::string, std::unique_ptr<Node>>> children;
  std::unordered_map<std::string, std::size_t> index;  // name as looked up -> child
};

namespace {

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The root's key: "C:", "\\server\share" or "/"; none for a relative path.
std::optional<std::string> root_key(Flavour flavour, std::string_view path,
                                    std::string_view first) {
  if (!is_absolute_path(flavour, path)) return std::nullopt;
  if (flavour == Flavour::linux) return std::string("/");
  std::string prefix(first);
  for (char& c : prefix) {
    if (c == '/') c = '\\';
  }
  if (prefix.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + lower_ascii(prefix.substr(8));
  if (prefix.rfind("\\\\?\\", 0) == 0) prefix = prefix.substr(4);
  if (prefix.rfind("\\\\", 0) == 0) return lower_ascii(prefix);
  if (prefix.size() == 2 && prefix[1] == ':')
    return std::string(1, static_cast<char>(std::toupper(prefix[0]))) + ":";
  return std::nullopt;
}

}  // namespace

FakeFiles::FakeFiles(Flavour flavour) : flavour_(flavour) {}
FakeFiles::~FakeFiles() = default;

std::string FakeFiles::lookup_key(std::string_view name) const {
  return flavour_ == Flavour::windows ? lower_ascii(name) : std::string(name);
}

std::string FakeFiles::missing_text() const {
  return flavour_ == Flavour::windows ? "The system cannot find the path specified. (os error 3)"
                                      : "No such file or directory (os error 2)";
}

std::optional<std::vector<FakeFiles::Step>> FakeFiles::resolve(const std::string& path,
                                                               bool follow_last, int hops) const {
  if (hops > 40) return std::nullopt;
  std::vector<std::string_view> parts = path_components(flavour_, path);
  if (parts.empty()) return std::nullopt;
  std::optional<std::string> key = root_key(flavour_, path, parts[0]);
  if (!key) return std::nullopt;
  auto root = roots_.find(*key);
  if (root == roots_.end()) return std::nullopt;
  std::vector<Step> chain{{*key, root->second.get()}};
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    if (part == "..") {
      if (chain.size() > 1) chain.pop_back();
      continue;
    }
    Node* dir = chain.back().node;
    if (dir->kind != kDir) return std::nullopt;
    auto at = dir->index.find(lookup_key(part));
    if (at == dir->index.end()) return std::nullopt;
    Node* found = dir->children[at->second].second.get();
    std::string name = dir->children[at->second].first;
    bool last = i + 1 == parts.size();
    if (found->kind == kLink && (!last || follow_last)) {
      std::optional<std::vector<Step>> target = resolve(found->target, true, hops + 1);
      if (!target) return std::nullopt;
      chain = std::move(*target);
    } else {
      chain.push_back({name, found});
    }
  }
  return chain;
}

std::string FakeFiles::text_of(const std::vector<Step>& chain) const {
  if (flavour_ == Flavour::linux) {
    std::string out;
    for (std::size_t i = 1; i < chain.size(); ++i) out += "/" + chain[i].name;
    return out.empty() ? "/" : out;
  }
  const std::string& root = chain[0].name;
  std::string out = root.rfind("\\\\", 0) == 0 ? "\\\\?\\UNC\\" + root.substr(2) : "\\\\?\\" + root;
  if (chain.size() == 1) return out + "\\";
  for (std::size_t i = 1; i < chain.size(); ++i) out += "\\" + chain[i].name;
  return out;
}

FakeFiles::Node* FakeFiles::add_node(const std::string& path, int kind) {
  std::vector<std::string_view> parts = path_components(flavour_, path);
  std::optional<std::string> key =
      parts.empty() ? std::nullopt : root_key(flavour_, path, parts[0]);
  if (!key) return nullptr;
  std::unique_ptr<Node>& root = roots_[*key];
  if (!root) root = std::make_unique<Node>();
  Node* node = root.get();
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (node->kind != kDir) return nullptr;
    bool last = i + 1 == parts.size();
    Node* next = nullptr;
    auto at = node->index.find(lookup_key(parts[i]));
    if (at != node->index.end()) next = node->children[at->second].second.get();
    if (next == nullptr) {
      node->index[lookup_key(parts[i])] = node->children.size();
      node->children.emplace_back(std::string(parts[i]), std::make_unique<Node>());
      next = node->children.back().second.get();
      next->kind = last ? kind : kDir;
    }
    node = next;
  }
  return node;
}

void FakeFiles::add_dir(const std::string& path, FakeAttributes attrs) {
  std::lock_guard lock(mutex_);
  if (Node* n = add_node(path, kDir)) n->attrs = attrs;
}

void FakeFiles::add_file(const std::string& path, std::uint64_t size, FakeAttributes attrs) {
  std::lock_guard lock(mutex_);
  if (Node* n = add_node(path, kFile)) {
    n->size = size;
    n->attrs = attrs;
  }
}

void FakeFiles::add_text_file(const std::string& path, std::string_view text) {
  std::lock_guard lock(mutex_);
  if (Node* n = add_node(path, kFile)) {
    n->bytes.assign(text.begin(), text.end());
    n->size = text.size();
  }
}

void FakeFiles::add_link(const std::string& path, const std::string& target) {
  std::lock_guard lock(mutex_);
  if (Node* n = add_node(path, kLink)) n->target = target;
}

void FakeFiles::fail_listing(const std::string& path, const std::string& text) {
  std::lock_guard lock(mutex_);
  if (Node* n = add_node(path, kDir)) n->list_error = text;
}

void FakeFiles::fail_writes(const std::string& text) {
  std::lock_guard lock(mutex_);
  write_error_ = text;
}

std::optional<std::vector<std::uint8_t>> FakeFiles::contents(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto chain = resolve(path, true, 0);
  if (!chain || chain->back().node->kind != kFile) return std::nullopt;
  return chain->back().node->bytes;
}

int FakeFiles::list_calls() const {
  std::lock_guard lock(mutex_);
  return list_calls_;
}

int FakeFiles::write_calls() const {
  std::lock_guard lock(mutex_);
  return write_calls_;
}

FileKind FakeFiles::kind(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto chain = resolve(path, true, 0);
  if (!chain) return FileKind::missing;
  return chain->back().node->kind == kDir ? FileKind::directory : FileKind::file;
}

Result<void> FakeFiles::list(const std::string& path,
                             const std::function<bool(const DirEntry&)>& visit) const {
  std::vector<DirEntry> entries;
  {
    std::lock_guard lock(mutex_);
    ++list_calls_;
    auto chain = resolve(path, true, 0);
    if (!chain) return error(missing_text());
    const Node* dir = chain->back().node;
    if (dir->kind != kDir) {
      return error(flavour_ == Flavour::windows ? "The directory name is invalid. (os error 267)"
                                                : "Not a directory (os error 20)");
    }
    if (dir->list_error) return error(*dir->list_error);
    for (const auto& [name, child] : dir->children) {
      DirEntry e;
      e.name = name;
      e.directory = child->kind == kDir;
      e.name_surrogate = child->kind == kLink;
      e.hidden = child->attrs.hidden;
      e.system = child->attrs.system;
      e.size = child->size;
      entries.push_back(std::move(e));
    }
  }
  // Called without the lock so that a visitor may look at the tree.
  for (const DirEntry& e : entries) {
    if (!visit(e)) break;
  }
  return {};
}

Result<std::string> FakeFiles::canonical(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto chain = resolve(path, true, 0);
  if (!chain) return error(missing_text());
  return text_of(*chain);
}

Result<void> FakeFiles::create_dirs(const std::string& path) const {
  std::lock_guard lock(mutex_);
  ++write_calls_;
  if (write_error_) return error(*write_error_);
  std::vector<std::string_view> parts = path_components(flavour_, path);
  if (parts.empty() || !root_key(flavour_, path, parts[0])) return error(missing_text());
  std::string so_far(parts[0]);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    so_far = join_path(flavour_, so_far, parts[i]);
    auto chain = resolve(so_far, true, 0);
    if (chain) {
      if (chain->back().node->kind != kDir) {
        return error(flavour_ == Flavour::windows
                         ? "Cannot create a file when that file already exists. (os error 183)"
                         : "File exists (os error 17)");
      }
      continue;
    }
    const_cast<FakeFiles*>(this)->add_node(so_far, kDir);
  }
  return {};
}

Result<std::string> FakeFiles::read_file(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto chain = resolve(path, true, 0);
  if (!chain) return error(missing_text());
  const Node* node = chain->back().node;
  if (node->kind == kDir) {
    return error(flavour_ == Flavour::windows ? "Access is denied. (os error 5)"
                                              : "Is a directory (os error 21)");
  }
  return std::string(node->bytes.begin(), node->bytes.end());
}

Result<void> FakeFiles::write_file(const std::string& path,
                                   std::span<const std::uint8_t> bytes) const {
  std::lock_guard lock(mutex_);
  ++write_calls_;
  if (write_error_) return error(*write_error_);
  auto chain = resolve(path, true, 0);
  if (chain && chain->back().node->kind == kDir) {
    return error(flavour_ == Flavour::windows ? "Access is denied. (os error 5)"
                                              : "Is a directory (os error 21)");
  }
  if (!chain) {
    std::vector<std::string_view> parts = path_components(flavour_, path);
    if (parts.size() < 2) return error(missing_text());
    std::string parent(path.substr(0, static_cast<std::size_t>(parts.back().data() - path.data())));
    auto dir = resolve(parent, true, 0);
    if (!dir || dir->back().node->kind != kDir) return error(missing_text());
    Node* added = const_cast<FakeFiles*>(this)->add_node(path, kFile);
    if (added == nullptr) return error(missing_text());
    added->bytes.assign(bytes.begin(), bytes.end());
    added->size = bytes.size();
    return {};
  }
  Node* node = chain->back().node;
  node->bytes.assign(bytes.begin(), bytes.end());
  node->size = bytes.size();
  return {};
}

}  // namespace kavren::fake
