/*
 * Reads the compositor's monitors over a connection opened for each call and turns them into
 * rectangles. Read listens on the registry; Global binds each output announced there, and that
 * output's events fill an entry which Read turns into a RECT after two round trips. The callbacks
 * reach their state only through the listener's data pointer, so the entries must outlive both
 * trips. Screens then adds the rectangle that spans them all.
 */
#include "platform/wayland/WlOutputs.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/wayland/WlConnection.h"
#include "platform/wayland/WlProxy.h"

namespace {

// The size stays zero until a current mode arrives, and the scale stays 1 where the bound version
// sends no scale event.
struct Output {
  WlPtr<wl_output> proxy{nullptr, nullptr};
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t scale = 1;
};

// The entries sit on the heap because each one's address is its listener's data: growing the
// vector moves the pointers, not the outputs.
struct Outputs {
  std::vector<std::unique_ptr<Output>> list;
};

void Geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
              std::int32_t, const char*, const char*, std::int32_t) {
  auto* output = static_cast<Output*>(data);
  output->x = x;
  output->y = y;
}

void Mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
          std::int32_t) {
  // An output may announce modes it is not using; taking their size would overwrite the real one.
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto* output = static_cast<Output*>(data);
  output->width = width;
  output->height = height;
}

void Done(void*, wl_output*) {}

// Names and descriptions (version 4) are not asked for.
void Text(void*, wl_output*, const char*) {}

// Kept at 1 or more, since Read divides by it.
void Scale(void* data, wl_output*, std::int32_t factor) {
  static_cast<Output*>(data)->scale = std::max(1, factor);
}

// The release request exists only from version 3 on; an output bound at a lower version can only
// be dropped on the client's side.
void ReleaseOutput(wl_output* output) {
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(output)) >=
      WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output);
  } else {
    wl_output_destroy(output);
  }
}

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
  if (std::string_view(interface) != wl_output_interface.name) return;
  static constexpr wl_output_listener kListener{&Geometry, &Mode, &Done, &Scale, &Text, &Text};
  auto output = std::make_unique<Output>();
  auto* proxy = static_cast<wl_output*>(
      wl_registry_bind(registry, name, &wl_output_interface, std::min<std::uint32_t>(version, 3)));
  output->proxy = WlOwn(proxy, &ReleaseOutput);
  wl_output_add_listener(proxy, &kListener, output.get());
  static_cast<Outputs*>(data)->list.push_back(std::move(output));
}

void GlobalRemoved(void*, wl_registry*, std::uint32_t) {}

}  // namespace

std::optional<std::vector<RECT>> WlOutputs::Read() {
  const WlPtr<wl_display> display = WlOwn(wl_display_connect(nullptr), &wl_display_disconnect);
  if (!display) return std::nullopt;
  Outputs outputs;
  {
    static constexpr wl_registry_listener kRegistryListener{&Global, &GlobalRemoved};
    const WlPtr<wl_registry> registry =
        WlOwn(wl_display_get_registry(display.get()), &wl_registry_destroy);
    wl_registry_add_listener(registry.get(), &kRegistryListener, &outputs);
    // The globals come with the first answer, each output's description with the second.
    if (WlConnection::Roundtrip(display.get(), "the compositor's outputs") !=
            WlConnection::Answer::kDone ||
        WlConnection::Roundtrip(display.get(), "the compositor's outputs") !=
            WlConnection::Answer::kDone) {
      return std::nullopt;
    }
  }
  std::vector<RECT> rects;
  for (const std::unique_ptr<Output>& output : outputs.list) {
    // A mode of 3840 by 2160 at scale 2 and position 1920,0 gives 1920 by 1080, so the rectangle
    // 1920,0,3840,1080. An output that told no current mode has size 0 and is left out.
    const std::int32_t width = output->width / output->scale;
    const std::int32_t height = output->height / output->scale;
    if (width > 0 && height > 0) {
      rects.push_back(RECT{output->x, output->y, output->x + width, output->y + height});
    }
  }
  // The proxies go before the connection.
  outputs.list.clear();
  if (rects.empty()) return std::nullopt;
  return rects;
}

bool WlOutputs::Screens(RECT& workArea, std::vector<RECT>& monitors) {
  std::optional<std::vector<RECT>> outputs = Read();
  if (!outputs) return false;
  monitors = std::move(*outputs);
  // Read never returns an empty list, so there is a front to start from. Monitors 0,0,1920,1080
  // and 1920,0,3200,1024 span 0,0,3200,1080.
  workArea = monitors.front();
  for (const RECT& monitor : monitors) {
    workArea.left = std::min(workArea.left, monitor.left);
    workArea.top = std::min(workArea.top, monitor.top);
    workArea.right = std::max(workArea.right, monitor.right);
    workArea.bottom = std::max(workArea.bottom, monitor.bottom);
  }
  return true;
}
