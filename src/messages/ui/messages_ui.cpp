// The message area's windows.
