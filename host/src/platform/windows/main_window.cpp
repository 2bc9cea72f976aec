/*
 * Creates the top-level window and fills it with a text that depends on whether a WebView2 runtime
 * or loader is found. Impl holds the window state, and its address travels through CreateWindowExW
 * into the window's user data, from where the static procedure passes messages to handle. Sizes
 * are kept in logical pixels and scaled by the current DPI when used; a DPI change rebuilds the
 * font and the layout. WM_DESTROY clears the handles and posts the quit message that ends the
 * thread's message loop, so the code that runs later can tell that the window is gone.
 */
#include "platform/windows/main_window.hpp"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "core/app_window.hpp"
#include "platform/windows/webview2_runtime.hpp"
#include "platform/windows/wide_text.hpp"

namespace quillon::win {

namespace {

constexpr wchar_t kWindowClass[] = L"com.fenwarden.desktop.main";
constexpr UINT kBaseDpi = 96;
constexpr int kMessageMargin = 48;   // logical pixels around the plain-words message
constexpr int kMessageFontSize = 17;  // logical pixels

struct BrushDelete {
  void operator()(HBRUSH brush) const noexcept { DeleteObject(brush); }
};
struct FontDelete {
  void operator()(HFONT font) const noexcept { DeleteObject(font); }
};

COLORREF background_colour() { return RGB(kWindowBackground.red, kWindowBackground.green, kWindowBackground.blue); }

// 96 DPI is a scale of one: 48 logical pixels become 72 at 144 DPI. MulDiv rounds to the nearest
// pixel and uses a 64-bit intermediate product.
int scaled(int logical, UINT dpi) { return MulDiv(logical, static_cast<int>(dpi), kBaseDpi); }

// The outer size of a window whose content is `width` x `height` logical pixels at `dpi`.
SIZE outer_size(int width, int height, UINT dpi, DWORD style) {
  // The content is scaled first and the frame added afterwards for the same DPI, because title bar
  // and border sizes do not follow the content's size.
  RECT rect{0, 0, scaled(width, dpi), scaled(height, dpi)};
  AdjustWindowRectExForDpi(&rect, style, FALSE, 0, dpi);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

}  // namespace

std::wstring missing_runtime_text(const std::wstring& product) {
  return product + L" needs the Microsoft Edge WebView2 Runtime, which is not installed on this computer.\r\n\r\n"
                   L"Get it from https://developer.microsoft.com/microsoft-edge/webview2/ "
                   L"(the Evergreen Standalone Installer), then start " + product + L" again.";
}

struct MainWindow::Impl {
  HINSTANCE instance;
  std::wstring title;
  // Serves as the class background and as the message's background, so it has to live as long as
  // the window does.
  std::unique_ptr<std::remove_pointer_t<HBRUSH>, BrushDelete> background{CreateSolidBrush(background_colour())};
  std::unique_ptr<std::remove_pointer_t<HFONT>, FontDelete> font;
  HWND window = nullptr;   // destroyed by the user closing it, or by ~MainWindow
  HWND message = nullptr;  // child of window
  static constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;

  Impl(HINSTANCE module, std::wstring window_title) : instance(module), title(std::move(window_title)) {}

  // Registers the class before creating the window, as CreateWindowExW finds it by name. Either
  // step throws with the system's error text on failure.
  void create() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = &Impl::procedure;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    window_class.hIconSm = window_class.hIcon;
    window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    window_class.hbrBackground = background.get();  // the theme's colour before anything paints
    window_class.lpszClassName = kWindowClass;
    if (RegisterClassExW(&window_class) == 0) throw std::runtime_error(system_error_text("cannot register the window class", GetLastError()));

    const UINT dpi = GetDpiForSystem();
    const SIZE size = outer_size(kInitialWidth, kInitialHeight, dpi, kStyle);
    // The last argument hands this object to procedure, which reads it from WM_NCCREATE while this
    // call is still running.
    window = CreateWindowExW(0, kWindowClass, title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, size.cx, size.cy,
                             nullptr, nullptr, instance, this);
    if (window == nullptr) throw std::runtime_error(system_error_text("cannot create the window", GetLastError()));

    // The missing-runtime text needs both checks to fail; a registered version or a loader beside
    // the program leads to the other text.
    if (!installed_webview2_version() && !loader_beside_program()) {
      show_message(missing_runtime_text(title));
    } else {
      show_message(title + L" found the WebView2 Runtime, but this build was made without the WebView2 SDK and "
                           L"cannot show its page. Install a build of " + title + L" made with the SDK.");
    }
  }

  // The control is created with zero size, then apply_dpi gives it its font and, through layout,
  // its real position. SS_NOPREFIX keeps an ampersand in the product name from turning into an
  // underline.
  void show_message(const std::wstring& text) {
    message = CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0,
                              window, nullptr, instance, nullptr);
    apply_dpi(GetDpiForWindow(window));
  }

  // Runs at creation and again on each DPI change. The negative height asks for a character height
  // instead of a cell height: 17 logical pixels at 144 DPI give -26.
  void apply_dpi(UINT dpi) {
    if (message == nullptr) return;
    font.reset(CreateFontW(-scaled(kMessageFontSize, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI"));
    SendMessageW(message, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
    layout();
  }

  void layout() const {
    // Size messages can arrive before the text control exists or after it is gone.
    if (message == nullptr) return;
    RECT client{};
    GetClientRect(window, &client);
    const int margin = scaled(kMessageMargin, GetDpiForWindow(window));
    // At 96 DPI a client width of 800 leaves 704 for the text. A width of 80 would give -16, so it
    // is held at 0.
    MoveWindow(message, margin, margin, std::max<int>(0, client.right - 2 * margin), std::max<int>(0, client.bottom - 2 * margin), TRUE);
  }

  // Never smaller than the minimum content size, for the user's dragging and for any program's SetWindowPos.
  SIZE minimum_outer_size() const {
    return outer_size(kMinimumWidth, kMinimumHeight, GetDpiForWindow(window), kStyle);
  }

  LRESULT handle(UINT message_id, WPARAM wparam, LPARAM lparam) {
    switch (message_id) {
      // Limits the user's dragging. The tracking size is that of the outer window, hence the frame
      // is included.
      case WM_GETMINMAXINFO: {
        const SIZE minimum = minimum_outer_size();
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        limits->ptMinTrackSize = {minimum.cx, minimum.cy};
        return 0;
      }
      // Catches size changes made by SetWindowPos, before they take effect. Moves without a size
      // change carry SWP_NOSIZE and pass untouched, and a minimised window is exempt because its
      // size is meant to be below the minimum.
      case WM_WINDOWPOSCHANGING: {
        auto* position = reinterpret_cast<WINDOWPOS*>(lparam);
        if ((position->flags & SWP_NOSIZE) == 0 && IsIconic(window) == FALSE) {
          const SIZE minimum = minimum_outer_size();
          position->cx = std::max<int>(position->cx, minimum.cx);
          position->cy = std::max<int>(position->cy, minimum.cy);
        }
        return 0;
      }
      // The system suggests a rectangle that suits the new monitor; the window takes it before the
      // font is rebuilt for the new DPI, which arrives in wparam.
      case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        apply_dpi(HIWORD(wparam));
        return 0;
      }
      case WM_SIZE:
        layout();
        return 0;
      // The control paints its text with these colours and fills the rest with the returned brush.
      // The brush stays owned by Impl; the control does not free it.
      case WM_CTLCOLORSTATIC: {
        auto* device = reinterpret_cast<HDC>(wparam);
        SetTextColor(device, RGB(0xe6, 0xe6, 0xe9));
        SetBkColor(device, background_colour());
        return reinterpret_cast<LRESULT>(background.get());
      }
      case WM_DESTROY:
        // Cleared so that ~MainWindow does not destroy the window a second time and later messages
        // bypass handle.
        window = nullptr;
        message = nullptr;
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcW(window, message_id, wparam, lparam);
    }
  }

  static LRESULT CALLBACK procedure(HWND handle_in, UINT message_id, WPARAM wparam, LPARAM lparam) {
    // Window and user data are set at WM_NCCREATE so that the remaining creation messages already
    // reach handle.
    if (message_id == WM_NCCREATE) {
      auto* self = static_cast<Impl*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
      self->window = handle_in;
      SetWindowLongPtrW(handle_in, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(handle_in, GWLP_USERDATA));
    // Messages sent before WM_NCCREATE find no object, and those after WM_DESTROY find a cleared
    // handle. Both need handle_in for the default handling, since handle passes its own window
    // field.
    if (self == nullptr || self->window != handle_in) return DefWindowProcW(handle_in, message_id, wparam, lparam);
    try {
      return self->handle(message_id, wparam, lparam);
    } catch (...) {
      return DefWindowProcW(handle_in, message_id, wparam, lparam);  // no exception crosses into the system
    }
  }
};

MainWindow::MainWindow(HINSTANCE instance, const BuildSettings& settings, const AppScheme& /*scheme*/,
                       const CommandBridge& /*bridge*/, TaskRunner& /*runner*/) {
  const auto title = widen(settings.product_name);
  if (!title) throw std::runtime_error("the product name is not valid text");
  impl_ = std::make_unique<Impl>(instance, *title);
  impl_->create();
}

MainWindow::~MainWindow() {
  // Runs before impl_ is released, because DestroyWindow sends messages that still use Impl. After
  // the user has closed the window the handle is null and nothing is left to do.
  if (impl_ && impl_->window != nullptr) DestroyWindow(impl_->window);
}

void MainWindow::show(int show_command) {
  ShowWindow(impl_->window, show_command);
  UpdateWindow(impl_->window);
}

}  // namespace quillon::win
