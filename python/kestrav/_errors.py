"""The exceptions of the kestrav package, all under :class:`Error`.

A value out of range and a refused configuration file raise ValueError, as
anywhere in Python; everything the stack itself could not do raises one of
these. Every one survives pickling (a worker process may hand it back) with
its type, its message and its attributes.
"""

from typing import Any, Dict, Optional, Tuple, Type, TypeVar

from ._types import Config

_E = TypeVar("_E", bound=BaseException)


def _rebuild(cls: Type[_E], args: Tuple[Any, ...], state: Dict[str, Any]) -> _E:
    # Not through __init__: the subclasses compose their message from their
    # attributes, so calling __init__ with the message would compose it twice.
    e = cls.__new__(cls, *args)
    e.args = args
    e.__dict__.update(state)
    return e


class Error(Exception):
    """Anything the stack could not do."""

    def __reduce__(self) -> Tuple[Any, ...]:
        return _rebuild, (type(self), self.args, dict(self.__dict__))


class BridgeRefused(Error):
    """The bridge does not name the KESTRAV-2 chip; ``answer`` is what it said."""

    def __init__(self, answer: str) -> None:
        super().__init__(f"the bridge answered {answer!r} instead of 'KESTRAV-2'")
        self.answer = answer


class BridgeLost(Error):
    """A read heard nothing and the bridge no longer names the chip.

    The stack is closed: every later call raises this too.
    """


class BridgeUnavailable(Error, OSError):
    """The port to the bridge could not be opened; the message is the
    system's reason ("no FTDI device (USB vendor 0x0403) found")."""


class PecError(Error):
    """A read threw away every reply whose packet error code did not match.

    ``board`` (from 1), ``command`` ("RDCFG", "RDCV", "RDFLG", "RDTMP"),
    ``received`` and ``computed`` (the PEC of the last reply and the one
    computed over its bytes) and ``attempts``.
    """

    def __init__(self, message: str, board: int, command: str, received: int, computed: int, attempts: int) -> None:
        super().__init__(self._describe(board, command, received, computed, attempts))
        self.message = message
        self.board = board
        self.command = command
        self.received = received
        self.computed = computed
        self.attempts = attempts

    @staticmethod
    def _describe(board: int, command: str, received: int, computed: int, attempts: int) -> str:
        return (
            f"{command} of board {board}: no reply with a matching PEC in {attempts} attempts "
            f"(last received 0x{received:02X}, computed 0x{computed:02X})"
        )


class BoardAbsent(PecError):
    """A read whose every attempt heard nothing at the board's address: the
    chain answered all 0xFF, as when no chip is set to that address."""

    @staticmethod
    def _describe(board: int, command: str, received: int, computed: int, attempts: int) -> str:
        return f"{command} of board {board}: nothing answered at its address in {attempts} attempts"


class ConfigMismatch(Error):
    """The configuration read back differs from what was written.

    ``board`` (from 1) and ``config``, the :class:`kestrav.Config` read
    back, when the package read it itself; None when the core's check
    found the difference, whose message then names the board.
    """

    def __init__(self, board: Optional[int], config: Optional[Config], message: Optional[str] = None) -> None:
        if message is None:
            message = f"board {board} read back a configuration unlike the one prepared"
            if config is not None:
                message = f"board {board} read back registers {config.hex()} unlike those prepared"
        super().__init__(message)
        self.board = board
        self.config = config


class NotTaken(Error):
    """The stack, a file or the set-up did not take what was asked."""


class ControlUnavailable(Error):
    """The step's control is hidden or disabled now, or the operator holds
    unwritten edits on that board."""


class Locked(Error):
    """Another client holds the instrument."""
