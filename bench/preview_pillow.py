#!/usr/bin/python3
"""The same screenshot work in Pillow, as the yardstick for screenshot_bench.

    build/linux/bench/screenshot_bench --write-frames=/tmp/frames
    taskset -c 2 bench/preview_pillow.py /tmp/frames

For each frame: RGBA Lanczos resize to the preview size, RGB, JPEG at
quality 86 without chroma subsampling, Base64, and the 32 x 18 grey
signature (triangle filter); and the full-size RGBA PNG. Prints medians.
"""
import base64
import io
import statistics
import sys
import time

from PIL import Image

SIZES = [(1920, 1080), (2560, 1440), (3840, 2160)]


def preview_size(w, h):
    s = min(1600 / w, 1000 / h, 1.0)
    return max(int(w * s + 0.5), 1), max(int(h * s + 0.5), 1)


def preview(frame):
    iw, ih = preview_size(*frame.size)
    rgb = frame.resize((iw, ih), Image.LANCZOS).convert("RGB")
    sig = list(rgb.resize((32, 18), Image.BILINEAR).convert("L").getdata())
    out = io.BytesIO()
    rgb.save(out, "JPEG", quality=86, subsampling=0)
    return base64.b64encode(out.getvalue()).decode("ascii"), sig


def full_png(frame):
    out = io.BytesIO()
    frame.save(out, "PNG")
    return out.getvalue()


def median_ms(work, frame, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work(frame)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def main():
    folder = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    for w, h in SIZES:
        with open(f"{folder}/{w}x{h}.rgba", "rb") as f:
            frame = Image.frombytes("RGBA", (w, h), f.read())
        print(f"pillow_preview/{w}x{h} median {median_ms(preview, frame, runs):.1f} ms")
        print(f"pillow_full_png/{w}x{h} median {median_ms(full_png, frame, max(runs // 3, 3)):.1f} ms")


if __name__ == "__main__":
    main()
