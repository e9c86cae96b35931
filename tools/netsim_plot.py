"""Line charts as PNG images, drawn with gnuplot.

    line_chart("rounds.png", "Rounds to converge", "nodes", "rounds",
               {"flap": [(10, 4), (20, 6)], "crash": [(10, 3), (20, 5)]})
"""
import os
import subprocess
import tempfile


def _quoted(text):
    return '"' + str(text).replace("\\", "\\\\").replace('"', '\\"') + '"'


def line_chart(png_path, title, xlabel, ylabel, series):
    """Draws each series {name: [(x, y), ...]} as a line with points; answers
    the PNG's path. Raises RuntimeError when gnuplot fails."""
    with tempfile.TemporaryDirectory(prefix="netsim_plot_") as scratch:
        plots = []
        for k, (name, points) in enumerate(series.items()):
            data = os.path.join(scratch, f"{k}.dat")
            with open(data, "w") as f:
                f.writelines(f"{x} {y}\n" for x, y in sorted(points) if y is not None)
            plots.append(f"{_quoted(data)} using 1:2 with linespoints title {_quoted(name)}")
        script = "\n".join([
            "set terminal pngcairo size 900,600 noenhanced" if _has_cairo() else
            "set terminal png size 900,600 noenhanced",
            f"set output {_quoted(png_path)}", f"set title {_quoted(title)}",
            f"set xlabel {_quoted(xlabel)}", f"set ylabel {_quoted(ylabel)}",
            "set key outside right", "set grid", "set yrange [0:*]",
            "plot " + ", ".join(plots) if plots else "plot 0 notitle"])
        done = subprocess.run(["gnuplot"], input=script, text=True, capture_output=True)
        if done.returncode != 0:
            raise RuntimeError(f"gnuplot failed: {done.stderr.strip()}")
    return png_path


def _has_cairo():
    done = subprocess.run(["gnuplot", "-e", "set terminal"], capture_output=True, text=True)
    return "pngcairo" in done.stdout + done.stderr
