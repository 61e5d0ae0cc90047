#!/usr/bin/env bash
# The layer's X event hooks and its watch on windows another client may
# destroy: a GoogleTest program on this Xvfb.
exec "$1"
