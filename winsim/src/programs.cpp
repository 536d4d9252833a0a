// The program copies: a fresh copy of the program module per start (its own zeroed globals, as a
// new process has), or a kept one reset to them, each on a fiber of its own (the baton), run until
// all of them wait.
#include "programs.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "baton.h"
#include "clock.h"
#include "kernel.h"
#include "machine_state.h"
#include "report.h"
#include "sim.h"
#include "user_controls.h"
#include "user_queue.h"

namespace winsim {

namespace {

std::string g_programModule;
std::string g_resourceFile;
int g_copies = 0;

// A program module kept loaded between copies (KeepProgramModulesLoaded): the bytes of its globals
// as they were right after loading, and whether a copy runs on it now.
struct KeptModule {
  void* handle = nullptr;
  std::vector<std::pair<std::uint8_t*, std::vector<std::uint8_t>>> pristine;
  bool inUse = false;
};
bool g_keepModules = false;
std::vector<std::unique_ptr<KeptModule>> g_kept;

// The module handle of every program on Windows 95/98: an .exe always loads at this address.
constexpr std::uintptr_t ModuleBase = 0x00400000;

void* LoadFreshCopy(const std::string& path) {
  // A distinct file per copy gives each copy its own globals, as a new process has.
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) folder = "/tmp";
  std::string copy = (folder / ("winsim-program-" + std::to_string(getpid()) + "-" +
                                std::to_string(++g_copies) + ".so"))
                         .string();
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    Report("cannot copy the program module " + path + ": " + error.message());
    return nullptr;
  }
  void* module = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  std::filesystem::remove(copy, error);
  if (module == nullptr) Report(std::string("cannot load the program: ") + dlerror());
  return module;
}

// The module's globals: its sections of initialised and zeroed data (".data", ".data.*" but the
// read-only-after-relocation part, ".bss"), found by the file's section headers and placed where
// the loader put the module. Other writable sections (coverage counters, the offset table) stay.
std::vector<std::pair<std::uint8_t*, std::size_t>> GlobalsOf(void* module, const std::string& path) {
  std::vector<std::pair<std::uint8_t*, std::size_t>> ranges;
  link_map* map = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return ranges;
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < sizeof(Elf64_Ehdr)) return ranges;
  Elf64_Ehdr header;
  std::memcpy(&header, bytes.data(), sizeof header);
  auto section = [&](std::size_t index) {
    Elf64_Shdr entry{};
    std::size_t at = header.e_shoff + index * sizeof(Elf64_Shdr);
    if (at + sizeof entry <= bytes.size()) std::memcpy(&entry, bytes.data() + at, sizeof entry);
    return entry;
  };
  Elf64_Shdr names = section(header.e_shstrndx);
  for (std::size_t index = 0; index < header.e_shnum; ++index) {
    Elf64_Shdr entry = section(index);
    if (names.sh_offset + entry.sh_name >= bytes.size()) continue;
    std::string name(bytes.data() + names.sh_offset + entry.sh_name);
    bool data = name == ".data" || (name.rfind(".data.", 0) == 0 && name.rfind(".data.rel.ro", 0) != 0);
    if (!data && name != ".bss") continue;
    if ((entry.sh_flags & SHF_WRITE) == 0 || entry.sh_size == 0) continue;
    ranges.emplace_back(reinterpret_cast<std::uint8_t*>(map->l_addr + entry.sh_addr), entry.sh_size);
  }
  return ranges;
}

// Copies the bytes of a module's globals together with the gaps between them, which the address
// sanitizer keeps as red zones and would report; volatile, so that no library copy is called.
__attribute__((no_sanitize("address"))) void CopyGlobals(std::uint8_t* to, const std::uint8_t* from,
                                                          std::size_t size) {
  volatile std::uint8_t* target = to;
  const volatile std::uint8_t* source = from;
  for (std::size_t at = 0; at < size; ++at) target[at] = source[at];
}

// A kept module that no copy uses, its globals put back; a new one when all are in use.
void* TakeKeptModule(const std::string& path) {
  for (auto& kept : g_kept) {
    if (kept->inUse) continue;
    for (auto& [at, bytes] : kept->pristine) CopyGlobals(at, bytes.data(), bytes.size());
    kept->inUse = true;
    return kept->handle;
  }
  void* module = LoadFreshCopy(path);
  if (module == nullptr) return nullptr;
  auto kept = std::make_unique<KeptModule>();
  kept->handle = module;
  for (auto [at, size] : GlobalsOf(module, path)) {
    std::vector<std::uint8_t> bytes(size);
    CopyGlobals(bytes.data(), at, size);
    kept->pristine.emplace_back(at, std::move(bytes));
  }
  kept->inUse = true;
  g_kept.push_back(std::move(kept));
  return module;
}

// Gives a kept module back for the next copy; false when the module is not a kept one.
bool ReturnKeptModule(void* module) {
  for (auto& kept : g_kept) {
    if (kept->handle != module) continue;
    kept->inUse = false;
    return true;
  }
  return false;
}

// A new process with its instance handle and command line, not started yet.
std::unique_ptr<ProcessState> NewProcess(const std::string& fullCommandLine) {
  auto process = std::make_unique<ProcessState>();
  process->instance = reinterpret_cast<HINSTANCE>(ModuleBase);
  process->commandLine.assign(fullCommandLine.begin(), fullCommandLine.end());
  process->commandLine.push_back('\0');
  RegisterSystemClasses(process.get());
  return process;
}

// The copy's own code: its entry (or the probe) until it returns, then its process ends.
void RunCopy(ProcessState* process) {
  process->exitCode = process->probe ? process->probe() : process->entry(process->instance);
  process->ended = true;
  EndProcessResources(process);
}

// Starts the process's fiber and runs it until it first waits.
ProcessState* Launch(std::unique_ptr<ProcessState> process) {
  ProcessState* raw = AddProcess(std::move(process));
  MakeFiber(raw, [raw] { RunCopy(raw); });
  RunProcess(raw);
  SettleAll();
  return raw;
}

}  // namespace

void AdvanceClock(std::uint64_t byMs) {
  std::uint64_t target = NowMs() + byMs;
  SettleAll();
  for (;;) {
    std::optional<std::uint64_t> next;  // the earliest timer due by the target
    for (auto& process : Processes()) {
      if (process->ended) continue;
      for (const Timer& timer : process->timers) {
        if (timer.due <= target && (!next || timer.due < *next)) next = timer.due;
      }
    }
    std::optional<std::uint64_t> event = NextEventAt();
    if (event && *event <= target && (!next || *event < *next)) next = event;
    if (!next) break;
    MoveNowTo(*next);
    RunScheduledEvents();
    SettleAll();
  }
  // A program may have waited past the target inside the advance; time never goes back.
  MoveNowTo(target);
  SettleAll();
}

void SetProgramFiles(const std::string& modulePath, const std::string& resourcePath) {
  g_programModule = modulePath;
  g_resourceFile = resourcePath;
}

const std::string& ProgramResourceFile() { return g_resourceFile; }

void KeepProgramModulesLoaded(bool keep) { g_keepModules = keep; }

ProcessState* StartProgramCopy(const std::string& fullCommandLine) {
  auto process = NewProcess(fullCommandLine);
  if (!g_programModule.empty()) {
    process->module =
        g_keepModules ? TakeKeptModule(g_programModule) : LoadFreshCopy(g_programModule);
  }
  if (process->module != nullptr) {
    process->entry = reinterpret_cast<int (*)(HINSTANCE)>(dlsym(process->module, "HaltixEntry"));
  }
  if (process->entry == nullptr) {
    Fail(g_programModule.empty() ? "no program module configured (winsim::SetProgram)"
                                 : "the program cannot be started (no module or no HaltixEntry)");
    // A copy that never ran: ended at once, exit code 0.
    process->probe = [] { return 0; };
  }
  return Launch(std::move(process));
}

ProcessState* StartProbeCopy(std::function<int()> body, const std::string& fullCommandLine) {
  auto process = NewProcess(fullCommandLine);
  process->probe = std::move(body);
  return Launch(std::move(process));
}

void* GlobalOf(const ProcessState* process, const char* linkerName) {
  return process->module != nullptr ? dlsym(process->module, linkerName) : nullptr;
}

long CallInCopy(ProcessState* process, const char* linkerName) {
  void* symbol = GlobalOf(process, linkerName);
  if (symbol == nullptr) {
    Fail(std::string("the program has no ") + linkerName);
    return 0;
  }
  if (process->ended) {
    Fail(std::string("call of ") + linkerName + " into a program that has ended");
    return 0;
  }
  auto function = reinterpret_cast<long (*)()>(symbol);
  Incoming task;
  task.task = [function] { return static_cast<LRESULT>(function()); };
  process->incoming.push_back(&task);
  for (int step = 0; step < 1000000 && !task.done; ++step) {
    if (process->ended) break;
    RunProcess(process);
  }
  if (!task.done) {
    std::erase(process->incoming, &task);
    Fail(std::string("the call of ") + linkerName + " did not return");
    return 0;
  }
  return static_cast<long>(task.result);
}

void EndPrograms() {
  EndFibers(Processes());
  for (auto& process : Processes()) {
    if (process->module != nullptr && !ReturnKeptModule(process->module)) dlclose(process->module);
  }
}

}  // namespace winsim
