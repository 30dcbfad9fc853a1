"""What the package promises beyond the steps: its exceptions, the cell
statuses, its version, and how a stack says it was opened, closed or
forgotten."""

import gc
import json
import logging
import os
import pickle
import subprocess
import warnings

import pytest

import kestrav
from kestrav import _core

from conftest import BUILD


def a_config() -> kestrav.Config:
    return kestrav.Config(2, (0xE0, 0, 0, 0, 129, 175), 3.096, 4.2, False, kestrav.Pec(0x12, 0x34, False))


def test_every_exception_survives_pickling_whole() -> None:
    errors = [
        kestrav.Error("anything"),
        kestrav.BridgeRefused("KESTRAV-1 v0.9\r\n"),
        kestrav.BridgeLost("the bridge no longer answers"),
        kestrav.BridgeUnavailable("no FTDI device (USB vendor 0x0403) found"),
        kestrav.PecError("gave up", 3, "RDCV", 0x5A, 0xA5, 10),
        kestrav.BoardAbsent("nothing heard", 4, "RDCFG", 0xFF, 0x3C, 10),
        kestrav.ConfigMismatch(2, a_config()),
        kestrav.ConfigMismatch(5, None, "board 5 did not verify"),
        kestrav.NotTaken("the set-up was not accepted"),
        kestrav.ControlUnavailable("WRITE CONFIG cannot be clicked now"),
        kestrav.Locked("another client holds the instrument"),
    ]
    back = [pickle.loads(pickle.dumps(e)) for e in errors]
    for before, after in zip(errors, back):
        assert type(after) is type(before)
        assert str(after) == str(before) and after.args == before.args
        assert vars(after) == vars(before)
    refused, unavailable, pec, absent, mismatch = back[1], back[3], back[4], back[5], back[6]
    assert refused.answer == "KESTRAV-1 v0.9\r\n" and "instead of 'KESTRAV-2'" in str(refused)
    assert isinstance(unavailable, OSError) and isinstance(unavailable, kestrav.Error)
    assert (pec.board, pec.command, pec.received, pec.computed, pec.attempts) == (3, "RDCV", 0x5A, 0xA5, 10)
    assert isinstance(absent, kestrav.PecError) and (absent.board, absent.command) == (4, "RDCFG")
    assert mismatch.config == a_config() and "E0 00 00 00 81 AF" in str(mismatch)


def test_every_failure_of_the_core_raises_its_own_exception() -> None:
    expected = {
        "OutOfRange": ValueError, "Io": OSError, "BridgeRefused": kestrav.BridgeRefused,
        "BridgeLost": kestrav.BridgeLost, "BridgeUnavailable": kestrav.BridgeUnavailable,
        "PecGaveUp": kestrav.PecError, "BoardAbsent": kestrav.BoardAbsent, "ConfigMismatch": kestrav.ConfigMismatch,
        "NotTaken": kestrav.NotTaken, "ControlUnavailable": kestrav.ControlUnavailable, "Locked": kestrav.Locked,
    }
    assert sorted(_core.Fault.__members__) == sorted(expected)
    for name, fault in _core.Fault.__members__.items():
        with pytest.raises(BaseException) as e:
            _core._raise(fault, "the reason", 3, "RDCFG", 0xFF, 0x6B, 10)
        assert type(e.value) is expected[name], name
        back = pickle.loads(pickle.dumps(e.value))
        assert type(back) is type(e.value) and str(back) == str(e.value), name
    with pytest.raises(kestrav.BoardAbsent) as absent:
        _core._raise(_core.Fault.BoardAbsent, "nothing heard", 3, "RDCFG", 0xFF, 0x6B, 10)
    assert (absent.value.board, absent.value.command, absent.value.attempts) == (3, "RDCFG", 10)
    with pytest.raises(kestrav.ConfigMismatch, match="board 7 did not verify") as mismatch:
        _core._raise(_core.Fault.ConfigMismatch, "board 7 did not verify", 1, "", 0, 0, 0)
    assert mismatch.value.board is None and mismatch.value.config is None
    with pytest.raises(kestrav.BridgeUnavailable, match="no FTDI device"):
        _core._raise(_core.Fault.BridgeUnavailable, "no FTDI device (USB vendor 0x0403) found", 1, "", 0, 0, 0)


def test_an_exception_raised_by_the_stack_pickles_with_its_attributes() -> None:
    with kestrav.open("sim:2", boards=2) as s:
        assert s.sim is not None
        s.sim.corrupt_share = 1.0
        with pytest.raises(kestrav.PecError) as e:
            s.board(2).read_temps()
    back = pickle.loads(pickle.dumps(e.value))
    assert type(back) is kestrav.PecError and str(back) == str(e.value)
    assert (back.board, back.command, back.attempts) == (2, "RDTMP", 10)
    assert back.received != back.computed


def test_statuses_are_status_members_with_the_legends_meanings() -> None:
    assert [s.value for s in kestrav.Status] == [short for short, _ in _core.status_legend()]
    assert [s.meaning for s in kestrav.Status] == [
        "NO READING", "GOOD", "DISCHARGE", "UNDER VOLTAGE", "OVER VOLTAGE", "MASKED INTERRUPT", "MASKED DISCHARGE"]
    with kestrav.open("sim:2?seed=7", boards=2) as stack:
        b = stack.board(1)
        b.discharge = {3}
        b.mask = {3, 11}
        b.write_config()
        b.read_cells()
        b.read_flags()
        st = b.statuses()
        assert all(isinstance(s, kestrav.Status) for s in st)
        assert st[0] is kestrav.Status.OK and st[2] is kestrav.Status.MD and st[10] is kestrav.Status.MI
        assert st[2].meaning == "MASKED DISCHARGE"
        assert all(isinstance(s, kestrav.Status) for r in stack.read_all().boards for s in r.statuses)
    # A status reads as its short name in text and in JSON.
    assert f"{kestrav.Status.UV}" == "UV" and json.dumps([kestrav.Status.OV]) == '["OV"]'


def test_the_version_is_the_programs() -> None:
    r = subprocess.run([os.path.join(BUILD, "kestrav-log"), "--version"], capture_output=True, text=True, timeout=60)
    assert r.returncode == 0
    assert r.stdout.split() == ["kestrav-log", kestrav.__version__]


def test_repr_of_a_closed_or_lost_stack_and_its_boards() -> None:
    s = kestrav.open("sim:3", boards=3)
    b = s.board(2)
    assert repr(s) == "<kestrav.Stack 'sim:3' 3 boards>" and repr(b) == "<kestrav.Board 2 at 0x82>"
    s.close()
    s.close()
    assert repr(s) == "<kestrav.Stack 'sim:3' closed>" and repr(b) == "<kestrav.Board 2 of a closed stack>"
    with kestrav.open("sim:2") as lost:
        assert lost.sim is not None
        lost.sim.unplug()
        with pytest.raises(kestrav.BridgeLost):
            lost.board(1).read_cells()
        assert repr(lost) == "<kestrav.Stack 'sim:2' lost>"
        repr(lost.board(1))


def test_a_stack_collected_unclosed_warns_and_a_closed_one_does_not() -> None:
    with pytest.warns(ResourceWarning, match="unclosed kestrav.Stack 'sim:1'"):
        forgotten = kestrav.open("sim:1")
        del forgotten
        gc.collect()
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        closed = kestrav.open("sim:1")
        closed.close()
        del closed
        with kestrav.open("sim:1"):
            pass
        with pytest.raises(ValueError):
            kestrav.open("sim:1", boards=11)  # refused while opening: nothing left open to warn about
        gc.collect()
    assert [str(w.message) for w in caught if issubclass(w.category, ResourceWarning)] == []


def test_opening_and_closing_are_logged_under_kestrav(caplog: pytest.LogCaptureFixture) -> None:
    with caplog.at_level(logging.INFO, logger="kestrav"):
        s = kestrav.open("sim:2")
        s.close()
        s.close()
    said = [(r.name, r.getMessage()) for r in caplog.records]
    assert said[0][0] == "kestrav" and said[0][1].startswith("opened sim:2: KESTRAV-2")
    assert said[1:] == [("kestrav", "closed sim:2")]
