"""The stack and its boards, on the headless session of kestrav._core."""

import json
import logging
import os
import time
import warnings
from typing import AbstractSet, Any, Callable, Dict, Iterable, Iterator, Optional, Tuple, Union

from . import _core, _types
from ._errors import ConfigMismatch, Error

log = logging.getLogger("kestrav")

# A file name as open() takes it.
PathLike = Union[str, "os.PathLike[str]"]

# The six commands whose broadcast choice the window offers, in its order.
BROADCASTABLE = _core.BROADCASTABLE


class Sim:
    """The built-in simulator behind a "sim:" stack, for tests without hardware.

    Boards are numbered from 1, cells 1 to 12. The fault shares are floats
    0..1 of the read replies that are corrupted (their PEC fails), cut
    short or not answered; they may be changed at any time.
    """

    def __init__(self, session: _core.Session) -> None:
        self._s = session
        self._shares = [0.0, 0.0, 0.0]

    def set_cell(self, board: int, cell: int, volts: float) -> None:
        """Cell ``cell`` of ``board`` sits at ``volts`` from the next conversion on."""
        self._s.sim_set_cell(board, cell, float(volts))

    def open_wire(self, board: int, cell: int) -> None:
        """The sense wire at the top of ``cell`` breaks."""
        self._s.sim_open_wire(board, cell)

    def unplug(self) -> None:
        """The bridge goes silent for good, as when its cable is pulled."""
        self._s.sim_unplug()

    def _set_share(self, i: int, value: float) -> None:
        value = float(value)
        if not 0.0 <= value <= 1.0:
            raise ValueError("a share is between 0 and 1")
        self._shares[i] = value
        self._s.sim_set_shares(*self._shares)

    @property
    def corrupt_share(self) -> float:
        return self._shares[0]

    @corrupt_share.setter
    def corrupt_share(self, value: float) -> None:
        self._set_share(0, value)

    @property
    def short_share(self) -> float:
        return self._shares[1]

    @short_share.setter
    def short_share(self, value: float) -> None:
        self._set_share(1, value)

    @property
    def drop_share(self) -> float:
        return self._shares[2]

    @drop_share.setter
    def drop_share(self, value: float) -> None:
        self._set_share(2, value)


class Board:
    """One board of the stack, numbered from 1, as the window's board button
    selects it. What is set here is prepared in the window's controls, as a
    user's clicks would; ``write_config()`` sends it."""

    def __init__(self, stack: "Stack", number: int) -> None:
        self._stack = stack
        self.number = number

    def __repr__(self) -> str:
        try:
            return f"<kestrav.Board {self.number} at 0x{self.address:02X}>"
        except Error:  # closed or lost: the address can no longer be asked
            return f"<kestrav.Board {self.number} of a closed stack>"

    @property
    def _s(self) -> _core.Session:
        return self._stack._session()

    def _prepared(self) -> _core.PreparedConfig:
        return self._s.prepared(self.number)

    # --- address and configuration prepared --------------------------------
    @property
    def address(self) -> int:
        """The bus address, 0x80..0x8F (0x81 for board 1 by default)."""
        return self._s.address(self.number)

    @address.setter
    def address(self, value: int) -> None:
        self._s.set_address(self.number, value)

    @property
    def cdc(self) -> int:
        """The comparator duty cycle, 0..7."""
        return self._prepared().cdc

    @cdc.setter
    def cdc(self, mode: int) -> None:
        self._s.set_cdc(self.number, mode)

    @property
    def cell10(self) -> bool:
        """Ten-cell reading (cells 11 and 12 hidden)."""
        return self._prepared().cell10

    @cell10.setter
    def cell10(self, on: bool) -> None:
        self._s.set_config_flag(self.number, "cell10", bool(on))

    @property
    def lvlpl(self) -> bool:
        """Level polling (True) or toggle polling."""
        return self._prepared().lvlpl

    @lvlpl.setter
    def lvlpl(self, on: bool) -> None:
        self._s.set_config_flag(self.number, "lvlpl", bool(on))

    @property
    def gpio1(self) -> bool:
        """GPIO1 Hi-Z (True) or output low."""
        return self._prepared().gpio1

    @gpio1.setter
    def gpio1(self, on: bool) -> None:
        self._s.set_config_flag(self.number, "gpio1", bool(on))

    @property
    def gpio2(self) -> bool:
        """GPIO2 Hi-Z (True) or output low."""
        return self._prepared().gpio2

    @gpio2.setter
    def gpio2(self, on: bool) -> None:
        self._s.set_config_flag(self.number, "gpio2", bool(on))

    @property
    def discharge(self) -> AbstractSet[int]:
        """Cells (1..12) whose discharge switch is on."""
        return _types.cell_set(self._prepared().discharge)

    @discharge.setter
    def discharge(self, cells: Iterable[int]) -> None:
        self._s.set_discharge(self.number, _types.cell_mask(cells, "discharge"))

    @property
    def mask(self) -> AbstractSet[int]:
        """Cells (1..12) whose interrupt is masked."""
        return _types.cell_set(self._prepared().mask)

    @mask.setter
    def mask(self, cells: Iterable[int]) -> None:
        self._s.set_mask(self.number, _types.cell_mask(cells, "mask"))

    @property
    def registers(self) -> Tuple[int, ...]:
        """The six configuration registers as prepared."""
        return tuple(self._prepared().registers)

    @property
    def vuv(self) -> float:
        """The under-voltage threshold kept, in volts (code x 0.024 V)."""
        return self._prepared().vuv

    @property
    def vov(self) -> float:
        """The over-voltage threshold kept, in volts (code x 0.024 V)."""
        return self._prepared().vov

    def set_thresholds(self, vuv: Optional[float] = None, vov: Optional[float] = None) -> Tuple[float, float]:
        """Sets this board's thresholds in volts (the window's per-board mode);
        one not given keeps its value. Returns the pair kept. ValueError with
        the window's text for a pair the boxes refuse, and then nothing changes."""
        self._s.set_thresholds(self.number, vuv, vov)
        return self.vuv, self.vov

    # --- commands -------------------------------------------------------------
    def write_config(self, verify: bool = False) -> None:
        """WRITE CONFIG addressed to this board. With ``verify`` the
        configuration is read back and ConfigMismatch raised when it differs."""
        self._s.write_config(self.number, False)
        if verify:
            config = self.read_config()
            if not config.matches_prepared:
                raise ConfigMismatch(self.number, config)

    def read_config(self) -> _types.Config:
        """READ CONFIG: the registers, their thresholds and the comparison."""
        return _types.config(self._s.read_config(self.number))

    def read_cells(self, start: bool = True) -> _types.Cells:
        """A cell conversion start (unless ``start`` is False), then RDCV."""
        return _types.cells(self._s.read_cells(self.number, start))

    def read_temps(self, start: bool = True) -> _types.Temps:
        """A temperature conversion start (unless ``start`` is False), then RDTMP."""
        return _types.temps(self._s.read_temps(self.number, start))

    def read_flags(self) -> _types.Flags:
        """RDFLG: the cells flagged under- and over-voltage."""
        return _types.flags(self._s.read_flags(self.number))

    def statuses(self) -> Tuple[_types.Status, ...]:
        """Each cell's status as the window classifies it (Status.OK, which
        equals "OK", Status.DC, Status.UV, ...)."""
        return _types.statuses(self._s.statuses(self.number))

    def start_cells(self) -> None:
        """The STARTCELLVOLT button."""
        self._s.start(self.number, "cells")

    def start_openwire(self) -> None:
        """The START OPENWIRE button."""
        self._s.start(self.number, "openwire")

    def start_temps(self) -> None:
        """The START TEMP button."""
        self._s.start(self.number, "temps")

    def poll_adc(self) -> None:
        """The POLL ADC button."""
        self._s.start(self.number, "adc")

    def poll_int(self) -> None:
        """The POLL INT button."""
        self._s.start(self.number, "int")


class Stack:
    """A stack of KESTRAV-2 boards behind one bridge, driven as a user drives
    the window: the same bridge strings, PEC checks and retries.

    Use it from one thread at a time; the interpreter's lock is released
    during every bridge transaction, so other threads run meanwhile. Use it
    as a context manager, or call close().
    """

    def __init__(self, uri: str, *, boards: Optional[int] = None, pec_match_only: bool = True,
                 trace: Optional[PathLike] = None, settle_ms: int = 0) -> None:
        self.uri = uri
        self._s = _core.Session(uri, bool(pec_match_only), "" if trace is None else os.fspath(trace), int(settle_ms))
        try:
            self.sim = Sim(self._s) if self._s.simulated else None
            if boards is not None:
                self.boards = boards
        except BaseException:
            self._s.close()
            raise
        log.info("opened %s: %s, stack of %d", uri, self._s.identification.strip(), self._s.boards)

    def _session(self) -> _core.Session:
        return self._s

    def __enter__(self) -> "Stack":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    # warnings.warn held as a default: at interpreter exit the module's
    # globals may already be gone when the collector comes.
    def __del__(self, _warn: Callable[..., None] = warnings.warn) -> None:
        # A stack dropped unclosed holds its port until the collector comes;
        # say so, as an unclosed file does, and let the port go now.
        s: Optional[_core.Session] = getattr(self, "_s", None)
        if s is not None and not s.closed:
            _warn(f"unclosed kestrav.Stack {self.uri!r}: close it or use it in a with block",
                          ResourceWarning, source=self)
            s.close()

    def close(self) -> None:
        """Lets the bridge go; every later call raises Error. Closing twice is harmless."""
        if not self._s.closed:
            self._s.close()
            log.info("closed %s", self.uri)

    @property
    def closed(self) -> bool:
        return self._s.closed

    def __repr__(self) -> str:
        s: Optional[_core.Session] = getattr(self, "_s", None)
        if s is None or s.closed:
            state = "closed"
        elif s.lost:
            state = "lost"
        else:
            state = f"{s.boards} boards"
        return f"<kestrav.Stack {getattr(self, 'uri', '?')!r} {state}>"

    @property
    def identity(self) -> str:
        """What the bridge answered to the identification."""
        return self._s.identification

    @property
    def boards(self) -> int:
        """The stack size, 1..10."""
        return self._s.boards

    @boards.setter
    def boards(self, n: int) -> None:
        if isinstance(n, bool) or not isinstance(n, int):
            raise ValueError("the stack holds 1 to 10 boards")
        self._s.set_boards(n)

    def board(self, n: int) -> Board:
        """Board ``n``, numbered from 1."""
        if isinstance(n, bool) or not isinstance(n, int) or not 1 <= n <= self.boards:
            raise ValueError(f"board {n!r} is not in the stack of {self.boards} boards")
        return Board(self, n)

    def __iter__(self) -> Iterator[Board]:
        return (Board(self, n) for n in range(1, self.boards + 1))

    @property
    def pec_match_only(self) -> bool:
        """"PEC Match Only": a reply whose PEC fails is asked again (ten
        attempts, then PecError); off, it is returned with pec.ok False."""
        return self._s.pec_match_only

    @pec_match_only.setter
    def pec_match_only(self, on: bool) -> None:
        self._s.pec_match_only = bool(on)

    @property
    def broadcasts(self) -> AbstractSet[str]:
        """The commands ("PLADC", "PLINT", "STCVAD", "STOWAD", "STTMPAD",
        "WRCFG") sent as broadcasts rather than to the selected board."""
        return frozenset(c for i, c in enumerate(BROADCASTABLE) if self._s.broadcast(i))

    @broadcasts.setter
    def broadcasts(self, commands: Iterable[str]) -> None:
        wanted = set(commands)
        unknown = wanted - set(BROADCASTABLE)
        if unknown:
            raise ValueError(f"no broadcast choice for {sorted(unknown)}")
        for i, c in enumerate(BROADCASTABLE):
            self._s.set_broadcast(i, c in wanted)

    @property
    def config(self) -> Dict[str, Any]:
        """The prepared configuration as a plain dict in the layout of a stack
        configuration file (see the README): what File > Save Stack
        Configuration... would write. Assigning such a dict applies it as
        load_config() does."""
        value: Dict[str, Any] = json.loads(self._s.config_json())
        return value

    @config.setter
    def config(self, value: Dict[str, Any]) -> None:
        self._s.apply_config_json(json.dumps(value))

    def load_config(self, path: PathLike) -> None:
        """Opens a stack configuration file as File > Open Stack
        Configuration... does: all or nothing (ValueError naming the file,
        the field and the reason), the values typed into the boxes, nothing
        written to the chips until write_config()."""
        self._s.load_config(os.fspath(path))

    def save_config(self, path: PathLike) -> None:
        """Writes the prepared configuration to a file, atomically; OSError
        when it was not written (the old file is kept)."""
        self._s.save_config(os.fspath(path))

    def set_thresholds(self, vuv: float, vov: float) -> None:
        """Every board's thresholds in volts (the window's global mode)."""
        self._s.set_all_thresholds(vuv, vov)

    def broadcast_config(self, board: Union[Board, int]) -> None:
        """WRITE CONFIG of ``board``'s configuration as a broadcast to every chip."""
        number = board.number if isinstance(board, Board) else int(board)
        self.board(number)
        self._s.write_config(number, True)

    def discharge_off(self, every_address: bool = False) -> _types.DischargeOff:
        """Opens every discharge switch and checks it: to each address written
        this run (every address 0x80 to 0x8F with ``every_address``) the bytes
        it was last written with, every discharge bit cleared, then read back.
        Nothing of the prepared configuration changes."""
        found = self._s.discharge_off(bool(every_address))
        return _types.DischargeOff(tuple(_types.SwitchOpened(b.address, b.verdict, b.attempts) for b in found))

    def read_all(self) -> _types.Snapshot:
        """Every board's cells, temperatures, flags and statuses in one pass."""
        boards = tuple(_types.board_reading(r) for r in self._s.read_all())
        return _types.Snapshot(time.time(), boards)


def open(uri: str, *, boards: Optional[int] = None, pec_match_only: bool = True, trace: Optional[PathLike] = None,
         settle_ms: int = 0) -> Stack:
    """Opens the stack behind ``uri``: "sim:N[?seed=S&realtime=1]" (the
    built-in simulator, N boards), "tty:PATH[?baud=N]" or "ftdi:" (the first
    FTDI device). Raises BridgeRefused when the bridge does not name the chip.
    ``trace`` writes the bridge traffic to a file as --trace does."""
    return Stack(uri, boards=boards, pec_match_only=pec_match_only, trace=trace, settle_ms=settle_ms)
