"""The optional progress bar of long calls (tqdm: a terminal's or a
notebook's)."""


def bar(progress, total, unit):
    """A callback (done) -> None for the core, and the bar to close; both
    None without a bar. ``progress`` is False, True, or a callable taking
    (done, total)."""
    if not progress:
        return None, None
    if callable(progress):
        return (lambda done: progress(done, total)), None
    from tqdm.auto import tqdm

    b = tqdm(total=total, unit=unit)

    def update(done):
        if done != b.n:
            b.update(done - b.n)

    return update, b
