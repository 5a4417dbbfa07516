"""Login flow, frames, pop-ups and downloads of the marketplace simulator."""

from marketplace import route  # noqa: F401
