#include "console/renderer.h"

namespace quorvale {

Renderer::Renderer(Terminal& terminal) : terminal_(terminal) {}

// Placeholder until the frame-diffing renderer lands.
void Renderer::Frame(const Screen& screen) { (void)screen; }
void Renderer::Invalidate() {}

}  // namespace quorvale
