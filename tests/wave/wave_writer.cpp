/*
 * Renders a program's sound to a file through a configuration that the constructor writes and
 * program_options passes on in the environment.
 */
#include "wave/wave_writer.hpp"

#include <utility>

namespace hanoi::testing {

WaveWriterRun::WaveWriterRun() {
  folder_.write("alsoft.conf", "[general]\ndrivers=wave\n[wave]\nfile=" + wave_file() + "\n");
}

ProcessOptions WaveWriterRun::program_options(std::vector<std::string> arguments) const {
  ProcessOptions options;
  options.arguments = std::move(arguments);
  options.environment = {{"ALSOFT_CONF", folder_.file("alsoft.conf")}};
  // OpenAL Soft lets this variable override the configuration's drivers line, so an inherited
  // value could bypass the wave writer.
  options.unset_environment = {"ALSOFT_DRIVERS"};
  return options;
}

}  // namespace hanoi::testing
