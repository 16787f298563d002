# grab_until.py: waits for a window to show, then grabs one rectangle of it from the screen
# again and again (about 20 grabs a second) until the rectangle shows a given picture. It is
# for watching something that changes every frame from its very first frame (the intro's
# fading captions), where starting ImageMagick for every grab, or waiting for xdotool to find
# the window first, would miss the start on a busy machine.
# Usage: python3 grab_until.py TITLE X Y W H STOP.rgb OUT_DIR AUDIO_FILE TIMEOUT_SECONDS
# X, Y are client coordinates of the window named TITLE. Writes OUT_DIR/crop_1.rgb,
# crop_2.rgb, ... (raw RGB, 8 bits a channel, like ImageMagick's rgb: format) and
# OUT_DIR/crops.txt with one line per grab: the size of AUDIO_FILE in bytes at that moment and
# the wall-clock time in seconds. Exits 0 when a grab equals STOP.rgb, 1 on timeout.
import ctypes
import os
import sys
import time

Z_PIXMAP = 2
IS_VIEWABLE = 2
ALL_PLANES = ctypes.c_ulong(0xFFFFFFFFFFFFFFFF)


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as they are read here.
    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.POINTER(ctypes.c_ubyte)),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
        ("red_mask", ctypes.c_ulong),
        ("green_mask", ctypes.c_ulong),
        ("blue_mask", ctypes.c_ulong),
    ]


class XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int),
        ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
        ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
        ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
        ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
        ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
        ("screen", ctypes.c_void_p),
    ]


def load_xlib():
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                         ctypes.POINTER(XWindowAttributes)]
    x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                          ctypes.c_int, ctypes.c_int,
                                          ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_ulong)]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def find_window(x11, display, root, title):
    """The client origin, in root coordinates, of a shown top-level window named title."""
    root_ret, parent_ret = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, root, ctypes.byref(root_ret), ctypes.byref(parent_ret),
                          ctypes.byref(children), ctypes.byref(count)):
        return None
    found = None
    try:
        for i in range(count.value):
            window = children[i]
            name = ctypes.c_char_p()
            if not x11.XFetchName(display, window, ctypes.byref(name)) or not name.value:
                continue
            matches = name.value == title
            x11.XFree(ctypes.cast(name, ctypes.c_void_p))
            if not matches:
                continue
            attributes = XWindowAttributes()
            if not x11.XGetWindowAttributes(display, window, ctypes.byref(attributes)):
                continue
            if attributes.map_state != IS_VIEWABLE:
                continue
            rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
            x11.XTranslateCoordinates(display, window, root, 0, 0, ctypes.byref(rx),
                                      ctypes.byref(ry), ctypes.byref(child))
            found = (rx.value, ry.value)
            break
    finally:
        if children:
            x11.XFree(ctypes.cast(children, ctypes.c_void_p))
    return found


def main():
    if len(sys.argv) != 10:
        sys.exit("usage: grab_until.py TITLE X Y W H STOP.rgb OUT_DIR AUDIO_FILE TIMEOUT_SECONDS")
    title = sys.argv[1].encode()
    x, y, w, h = (int(v) for v in sys.argv[2:6])
    stop = open(sys.argv[6], "rb").read()
    out_dir, audio, timeout = sys.argv[7], sys.argv[8], float(sys.argv[9])
    if len(stop) != w * h * 3:
        sys.exit(f"grab_until.py: {sys.argv[6]} does not hold {w}x{h} RGB pixels")

    x11 = load_xlib()
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("grab_until.py: cannot open the X display")
    root = x11.XDefaultRootWindow(display)
    deadline = time.monotonic() + timeout
    origin = None
    while origin is None:
        if time.monotonic() > deadline:
            sys.exit("grab_until.py: the window did not show")
        origin = find_window(x11, display, root, title)
        if origin is None:
            time.sleep(0.01)

    count = 0
    with open(os.path.join(out_dir, "crops.txt"), "w") as log:
        while time.monotonic() < deadline:
            image = x11.XGetImage(display, root, origin[0] + x, origin[1] + y, w, h, ALL_PLANES,
                                  Z_PIXMAP)
            if not image:
                sys.exit("grab_until.py: XGetImage failed")
            im = image.contents
            if (im.bits_per_pixel != 32 or im.red_mask != 0xFF0000 or im.green_mask != 0xFF00
                    or im.blue_mask != 0xFF or im.byte_order != 0):
                sys.exit("grab_until.py: the screen is not 24-bit little-endian TrueColor")
            stride = im.bytes_per_line
            raw = ctypes.string_at(im.data, stride * h)
            x11.XDestroyImage(image)
            # Rows of B, G, R, pad bytes into rows of R, G, B.
            rows = b"".join(raw[r * stride:r * stride + w * 4] for r in range(h))
            rgb = bytearray(w * h * 3)
            rgb[0::3] = rows[2::4]
            rgb[1::3] = rows[1::4]
            rgb[2::3] = rows[0::4]
            count += 1
            with open(os.path.join(out_dir, f"crop_{count}.rgb"), "wb") as f:
                f.write(rgb)
            try:
                size = os.path.getsize(audio)
            except OSError:
                size = 0
            log.write(f"{size} {time.monotonic():.3f}\n")
            log.flush()
            if rgb == stop:
                x11.XCloseDisplay(display)
                return 0
            time.sleep(0.04)
    x11.XCloseDisplay(display)
    return 1


sys.exit(main())
