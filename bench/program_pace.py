"""The program's pace as src/pace.hpp sets it, for the benchmarks to follow:
the length of a move's tone, the gap after it and the move they make."""

import re
from pathlib import Path

_PACE = (Path(__file__).resolve().parent.parent / "src" / "pace.hpp").read_text()

TONE_MS = int(re.search(r"TONE_MS = (\d+);", _PACE).group(1))
GAP_MS = TONE_MS // int(re.search(r"return duration / (\d+);", _PACE).group(1))
MOVE_MS = TONE_MS + GAP_MS
