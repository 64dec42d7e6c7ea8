# Threads: trimora.clean() releases the GIL while it works, and pages cleaned at the same
# time in two threads come out as they do one after the other.
import sys
import threading

import numpy as np

import trimora
from conftest import draw_page


def test_two_threads_give_the_pages_of_one():
    pages = [draw_page(1200, 1600, seed=seed) for seed in (3, 4)]
    options = [{}, {"keep_color": True}]
    alone = [trimora.clean(page, **o) for page, o in zip(pages, options)]
    together = [None, None]

    def work(n):
        for _ in range(3):
            together[n] = trimora.clean(pages[n], **options[n])

    threads = [threading.Thread(target=work, args=(n,)) for n in range(2)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for one, other in zip(alone, together):
        assert np.array_equal(one.image, other.image)
        assert np.array_equal(one.removed, other.removed)
        one.report.pop("seconds"), other.report.pop("seconds")
        assert one.report == other.report


def test_another_thread_runs_while_a_page_is_cleaned():
    # With a switch interval far longer than the test, a thread gives up the GIL only when
    # it blocks or releases it. The cleaning thread holds it from before the call until it
    # ends, unless clean() releases it: only then does the main thread run while the page
    # is still being cleaned.
    page = draw_page(2000, 2800)
    entered, finished = threading.Event(), threading.Event()

    def work():
        entered.set()
        trimora.clean(page)
        finished.set()

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        thread = threading.Thread(target=work)
        thread.start()
        entered.wait()
        ran_meanwhile = not finished.is_set()
        thread.join()
    finally:
        sys.setswitchinterval(interval)
    assert ran_meanwhile
