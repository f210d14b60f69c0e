"""Plots the soak's tables (closing-on.csv, closing-off.csv) into one PNG: memory, descriptors
and threads, a tick's requests, the simulated application's open document windows, the time
taken, and the stops and automatic resumes, each against the items saved."""
import csv
import pathlib
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def read(path):
    with open(path, newline="") as f:
        rows = [r for r in csv.DictReader(f)]
    return {k: [float(r[k]) for r in rows] for k in rows[0]} if rows else None


def main(folder, out):
    tables = {}
    for setting in ("on", "off"):
        path = pathlib.Path(folder) / f"closing-{setting}.csv"
        if path.exists() and (table := read(path)):
            tables[setting] = table
    if not tables:
        sys.exit(f"no tables in {folder}")
    fig, axes = plt.subplots(3, 2, figsize=(12, 11), sharex=True)
    style = {"on": "-", "off": "--"}
    for setting, t in tables.items():
        x, ls, tag = t["items"], style[setting], f"closing {setting}"
        axes[0][0].plot(x, t["pelorin_mb"], ls, color="tab:blue", label=f"Pelorin, {tag}")
        axes[0][0].plot(x, t["sim_mb"], ls, color="tab:orange", label=f"sportscode-sim, {tag}")
        axes[0][1].plot(x, t["pelorin_fds"], ls, color="tab:blue", label=f"Pelorin fds, {tag}")
        axes[0][1].plot(x, t["pelorin_threads"], ls, color="tab:green",
                        label=f"Pelorin threads, {tag}")
        axes[1][0].plot(x, t["tick_requests"], ls, color="tab:blue", label=f"tick, {tag}")
        axes[1][0].plot(x, t["reference_requests"], ls, color="tab:red",
                        label=f"every window read, {tag}")
        axes[1][1].plot(x, t["documents"], ls, color="tab:purple", label=tag)
        axes[2][0].plot(x, t["minutes"], ls, color="tab:gray", label=tag)
        axes[2][1].step(x, t["stops"], ls, where="post", color="tab:red", label=f"stops, {tag}")
        if "resumes" in t:
            axes[2][1].step(x, t["resumes"], ls, where="post", color="tab:green",
                            label=f"resumed by itself, {tag}")
    titles = ["Resident memory (MB)", "Open descriptors and threads",
              "Requests of one tick", "Sportscode's open document windows",
              "Minutes since the start", "Stops and automatic resumes"]
    for ax, title in zip(axes.flat, titles):
        ax.set_title(title)
        ax.grid(True, alpha=0.3)
        ax.legend(fontsize=8)
    for ax in axes[2]:
        ax.set_xlabel("items saved")
    fig.tight_layout()
    fig.savefig(out, dpi=90)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
