# first_picture.py: starts a program and times, on the X screen, when its window first shows
# something: the moment the screen pixel at X Y stops being the white desktop, and (with
# X2 Y2) the moment a second pixel is neither white nor black (the game's first drawn frame
# rather than its black start). Polls the screen every millisecond with Xlib through ctypes.
# Usage: python3 first_picture.py X Y X2 Y2 TIMEOUT PROGRAM [ARGS...]
# Prints "painted SECONDS drawn SECONDS" (drawn is "-" when X2 is -1); ends the program.
import ctypes
import subprocess
import sys
import time

x, y, x2, y2 = (int(v) for v in sys.argv[1:5])
timeout = float(sys.argv[5])
xlib = ctypes.CDLL("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XGetPixel.restype = ctypes.c_ulong
xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
xlib.XFree.argtypes = [ctypes.c_void_p]
display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("first_picture: no X display")
root = xlib.XDefaultRootWindow(display)


def pixel(px, py):
    image = xlib.XGetImage(display, root, px, py, 1, 1, 0xFFFFFFFF, 2)
    value = xlib.XGetPixel(image, 0, 0) & 0xFFFFFF
    # XDestroyImage is a macro: free the pixels (the pointer at offset 16) and the image.
    xlib.XFree(ctypes.cast(ctypes.c_void_p.from_address(image + 16).value, ctypes.c_void_p))
    xlib.XFree(ctypes.c_void_p(image))
    return value


start = time.monotonic()
program = subprocess.Popen(sys.argv[6:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
painted = drawn = None
while time.monotonic() - start < timeout:
    now = time.monotonic() - start
    if painted is None and pixel(x, y) != 0xFFFFFF:
        painted = now
    if x2 >= 0 and drawn is None and pixel(x2, y2) not in (0xFFFFFF, 0):
        drawn = now
    if painted is not None and (x2 < 0 or drawn is not None):
        break
    time.sleep(0.001)
program.terminate()
try:
    program.wait(5)
except subprocess.TimeoutExpired:
    program.kill()
fmt = lambda t: "-" if t is None else f"{t:.3f}"
print(f"painted {fmt(painted)} drawn {fmt(drawn)}")
