// Where a render shows how far it has come: a status line that the caller
// provides, so that the render knows nothing of the terminal it is drawn on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace hanoi {

class RenderProgress {
 public:
  RenderProgress() = default;
  RenderProgress(const RenderProgress&) = delete;
  RenderProgress& operator=(const RenderProgress&) = delete;
  RenderProgress(RenderProgress&&) = delete;
  RenderProgress& operator=(RenderProgress&&) = delete;
  virtual ~RenderProgress() = default;

  // The run's sound has come `rendered_ms` far.
  virtual void show(std::uint64_t rendered_ms) = 0;
  // Takes the line off the terminal again.
  virtual void erase() = 0;
};

// Makes the status line of a render as the render begins, so that its
// estimate of the time left counts from then.
using RenderProgressMaker = std::function<std::unique_ptr<RenderProgress>()>;

}  // namespace hanoi
