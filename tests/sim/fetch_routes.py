"""Marketplace pages and faults for fetches and requests: GBK pages, odd bodies,
slow, stalled, reset and refused connections, redirects, error statuses."""

from marketplace import route  # noqa: F401

