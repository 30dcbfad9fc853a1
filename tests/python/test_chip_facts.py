"""What the package knows of the chip comes from the core: the volts of a
reading's code in full double precision, and the commands a broadcast can
carry."""

import kestrav
from kestrav import _core

CODE = 2383
# 2383 x 6.144 / 4095 = 3.5753728937728937...; kept in single precision, as
# the window's tables hold it, it would be 3.5753729343...
EXACT = CODE * 6.144 / 4095


def test_reading_volts_are_exact_in_double_precision() -> None:
    assert _core.reading_volts(CODE) == EXACT
    assert f"{EXACT:.9f}" == "3.575372894"

    with kestrav.open("sim:1?seed=7") as stack:
        assert stack.sim is not None
        stack.sim.set_cell(1, 1, EXACT)
        # The converter's noise is about half a step: a few conversions
        # give the code itself.
        for _ in range(50):
            cells = stack.board(1).read_cells()
            assert cells.volts == tuple(c * 6.144 / 4095 for c in cells.codes)
            if cells.codes[0] == CODE:
                break
        assert cells.codes[0] == CODE
        assert cells.volts[0] == EXACT


def test_broadcast_choices_are_the_cores() -> None:
    assert kestrav.BROADCASTABLE == ("PLADC", "PLINT", "STCVAD", "STOWAD", "STTMPAD", "WRCFG")
    assert kestrav.BROADCASTABLE is _core.BROADCASTABLE
