// bench_args.h: Google Benchmark started with our defaults for a shared, noisy machine, each
// added only where the command line does not set that flag itself.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace tamsor::bench {

// `defaults` are "--flag=value". False when the command line has a flag that Google Benchmark
// does not know (it has said which).
inline bool InitializeBenchmark(int argc, char** argv,
                                std::initializer_list<const char*> defaults) {
  // Google Benchmark keeps pointers into the arguments: they live as long as the program.
  static std::vector<std::string> added;
  std::vector<char*> args(argv, argv + argc);
  for (const char* flag : defaults) {
    const std::size_t name = std::strcspn(flag, "=");
    bool given = false;
    for (int i = 1; i < argc; ++i) given = given || std::strncmp(argv[i], flag, name) == 0;
    if (!given) added.emplace_back(flag);
  }
  for (std::string& flag : added) args.push_back(flag.data());
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

}  // namespace tamsor::bench
