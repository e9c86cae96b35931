"""Line charts of what simulations measured, drawn by gnuplot.

`line_chart` writes the data of every series and a gnuplot script beside the
PNG it asks for (PNG_PATH without ".png", plus ".dat" and ".gp"), then runs
gnuplot on the script; the text files stay, so a chart can be redrawn or
changed by hand.
"""
import os
import shutil
import subprocess


def _quote(text):
    """A gnuplot string in double quotes."""
    return '"' + str(text).replace("\\", "\\\\").replace('"', '\\"') + '"'


def _terminal(gnuplot):
    """The cairo PNG terminal when this gnuplot has it, else the plain one."""
    shown = subprocess.run([gnuplot, "-e", "set terminal"], capture_output=True, text=True)
    return "pngcairo" if "pngcairo" in shown.stdout + shown.stderr else "png"


def chart_script(png_path, data_path, title, xlabel, ylabel, names, terminal="pngcairo",
                 log_y=False):
    """The gnuplot script: one line with points per series, in the order of
    the data file's blocks."""
    lines = [f"set terminal {terminal} size 900,600",
             f"set output {_quote(png_path)}",
             f"set title {_quote(title)}",
             f"set xlabel {_quote(xlabel)}",
             f"set ylabel {_quote(ylabel)}",
             "set key top left",
             "set grid"] + (["set logscale y", 'set format y "%.0f"'] if log_y else [])
    plots = [f"{_quote(data_path)} index {i} using 1:2 with linespoints title {_quote(name)}"
             for i, name in enumerate(names)]
    lines.append("plot " + ", \\\n     ".join(plots))
    return "\n".join(lines) + "\n"


def chart_data(series):
    """The data file: one block of "x y" lines per series, two blank lines apart."""
    blocks = ["\n".join(f"{x} {y}" for x, y in sorted(points)) for points in series.values()]
    return "\n\n\n".join(blocks) + "\n"


def line_chart(png_path, title, xlabel, ylabel, series, log_y=False):
    """Draws series {name: [(x, y), ...]} as lines to png_path (the y axis
    logarithmic with log_y); answers the files written. Raises RuntimeError
    when gnuplot is missing or fails."""
    if not series or not all(series.values()):
        raise ValueError("a line chart needs at least one series, each with a point")
    stem = png_path[:-4] if png_path.endswith(".png") else png_path
    data_path, script_path = stem + ".dat", stem + ".gp"
    with open(data_path, "w") as f:
        f.write(chart_data(series))
    gnuplot = shutil.which("gnuplot")
    if not gnuplot:
        raise RuntimeError("gnuplot is not installed (Debian package gnuplot-nox)")
    with open(script_path, "w") as f:
        f.write(chart_script(os.path.abspath(png_path), os.path.abspath(data_path), title,
                             xlabel, ylabel, list(series), _terminal(gnuplot), log_y))
    done = subprocess.run([gnuplot, script_path], capture_output=True, text=True)
    if done.returncode != 0 or not os.path.exists(png_path):
        raise RuntimeError(f"gnuplot failed on {script_path}: {done.stderr.strip()}")
    return [data_path, script_path, png_path]
