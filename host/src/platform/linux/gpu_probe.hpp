// Whether the web view should composite its page on the GPU. Without a GPU that this user may
// render with, Mesa's GL is a software rasterizer (llvmpipe), and compositing through it costs
// more memory and start-up time than WebKit painting on the CPU directly (on the bots page with
// 200 bots: about 120 MB more in the web process, and a slower first paint).
#pragma once

#include <filesystem>
#include <string_view>

namespace quillon::gtk {

// `dri_directory` holds the kernel's DRM device nodes; `always_software` is the value of Mesa's
// LIBGL_ALWAYS_SOFTWARE (empty when unset), which forces the software rasterizer.
bool gpu_rendering_available(const std::filesystem::path& dri_directory, std::string_view always_software);

// The same for this machine and environment.
bool gpu_rendering_available();

}  // namespace quillon::gtk
