# The project's version, one number for the Linux build, the Windows build
# (windows/) and the Debian package; --version names it.
set(KT_VERSION 0.1.0)
