// korvell-admin: placeholder while the tool is being written.
int main() { return 0; }
