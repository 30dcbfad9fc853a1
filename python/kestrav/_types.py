"""The readings of a stack: frozen dataclasses, volts as floats, sets of
cell numbers (1..12) as frozensets, cell statuses as :class:`Status`."""

import enum
from dataclasses import dataclass
from typing import Dict, FrozenSet, Iterable, Tuple

from . import _core


def _meanings() -> Dict[str, str]:
    # The status legend the spreadsheet lists ("UV = UNDER VOLTAGE"), from
    # the core's one table of cell statuses.
    return {short: legend.split(" = ", 1)[1] for short, legend in _core.status_legend()}


_MEANINGS = _meanings()


class Status(enum.StrEnum):
    """The status of one cell as the window shows it, derived from the
    discharge and mask bits prepared and the flags the chip last reported.
    Each equals its short name ("OK" == Status.OK); ``meaning`` is the
    status legend's text."""

    NR = "NR"
    OK = "OK"
    DC = "DC"
    UV = "UV"
    OV = "OV"
    MI = "MI"
    MD = "MD"

    @property
    def meaning(self) -> str:
        """"NO READING", "GOOD", "DISCHARGE", "UNDER VOLTAGE", ..."""
        return _MEANINGS[self.value]


@dataclass(frozen=True)
class Pec:
    """The packet error code of a reply: ``received`` from the chip,
    ``computed`` over the bytes received; ``ok`` when they match and the
    reply came whole."""

    received: int
    computed: int
    ok: bool

    def __repr__(self) -> str:
        mark = "==" if self.ok else "!="
        return f"Pec(0x{self.received:02X} {mark} 0x{self.computed:02X})"


@dataclass(frozen=True)
class Cells:
    """The twelve cell voltages of one board in volts and their 12-bit codes."""

    board: int
    volts: Tuple[float, ...]
    codes: Tuple[int, ...]
    pec: Pec


@dataclass(frozen=True)
class Temps:
    """The two external temperature inputs and the die sensor, in volts."""

    board: int
    etmp1: float
    etmp2: float
    itmp: float
    pec: Pec


@dataclass(frozen=True)
class Flags:
    """Cells flagged under- and over-voltage by the chip, and the three flag bytes."""

    board: int
    uv: FrozenSet[int]
    ov: FrozenSet[int]
    raw: Tuple[int, int, int]
    pec: Pec


@dataclass(frozen=True)
class Config:
    """The six configuration registers read back, their thresholds in volts,
    and whether they equal what the window holds prepared for the board."""

    board: int
    registers: Tuple[int, ...]
    vuv: float
    vov: float
    matches_prepared: bool
    pec: Pec

    def hex(self) -> str:
        return " ".join(f"{r:02X}" for r in self.registers)


@dataclass(frozen=True)
class BoardReading:
    """One board of a snapshot."""

    board: int
    address: int
    cells: Cells
    temps: Temps
    flags: Flags
    statuses: Tuple[Status, ...]


@dataclass(frozen=True)
class Snapshot:
    """Every board of the stack read in one pass; ``time`` in seconds since the epoch."""

    time: float
    boards: Tuple[BoardReading, ...]


@dataclass(frozen=True)
class SwitchOpened:
    """One address the discharge off wrote: ``verdict`` is "verified" (the
    chip read back its configuration with every discharge switch open), "not
    verified" (it answered, never with what was written) or "unreachable"
    (no reply with a valid PEC); ``attempts`` the writes it took."""

    address: int
    verdict: str
    attempts: int


@dataclass(frozen=True)
class DischargeOff:
    """What :meth:`Stack.discharge_off` found, address by address, lowest first."""

    boards: Tuple[SwitchOpened, ...]

    @property
    def all_verified(self) -> bool:
        return all(b.verdict == "verified" for b in self.boards)


def cell_set(mask: int) -> FrozenSet[int]:
    return frozenset(c for c in range(1, 13) if mask >> (c - 1) & 1)


def cell_mask(cells: Iterable[int], what: str) -> int:
    mask = 0
    for c in cells:
        if isinstance(c, bool) or not isinstance(c, int) or not 1 <= c <= 12:
            raise ValueError(f"{what}: cells are numbered 1 to 12, not {c!r}")
        mask |= 1 << (c - 1)
    return mask


# Status(name) goes through the enum's metaclass, a microsecond a cell; a
# read_all() of ten boards looks up 120 of them.
_STATUS_OF: Dict[str, Status] = {s.value: s for s in Status}


def statuses(names: Iterable[str]) -> Tuple[Status, ...]:
    return tuple(_STATUS_OF[n] for n in names)


def pec(p: _core.PecCheck) -> Pec:
    return Pec(p.received, p.computed, p.ok)


def cells(r: _core.CellsReading) -> Cells:
    return Cells(r.board, tuple(r.volts), tuple(r.codes), pec(r.pec))


def temps(r: _core.TempsReading) -> Temps:
    return Temps(r.board, r.etmp1, r.etmp2, r.itmp, pec(r.pec))


def flags(r: _core.FlagsReading) -> Flags:
    raw = tuple(r.raw)
    return Flags(r.board, cell_set(r.uv), cell_set(r.ov), (raw[0], raw[1], raw[2]), pec(r.pec))


def config(r: _core.ConfigReading) -> Config:
    return Config(r.board, tuple(r.registers), r.vuv, r.vov, r.matches_prepared, pec(r.pec))


def board_reading(r: _core.BoardSnapshot) -> BoardReading:
    return BoardReading(r.board, int(r.address, 16), cells(r.cells), temps(r.temps), flags(r.flags),
                        statuses(r.statuses))
