#!/usr/bin/env bash
# The usable area as the root's properties say: a GoogleTest program on this
# Xvfb.
exec "$1"
