#!/usr/bin/python3
"""What a screen reader finds of the program through AT-SPI.

Usage: screen_reader.py tree                 the window and its controls, one a line:
                                             role | name | description | actions
       screen_reader.py text NAME            the text of the control of that name
       screen_reader.py press NAME           presses the control of that name
       screen_reader.py messages             the texts of the open messages
"""
import sys
import time

import pyatspi

APPLICATION = 'Varnok'


def application():
    for _ in range(100):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == APPLICATION:
                return app
        time.sleep(0.1)
    sys.exit(f'no application {APPLICATION!r} on the accessibility bus')


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def describe(node):
    return ' | '.join([node.getRoleName(), node.name, node.description, ','.join(actions(node))])


def window(app):
    for node in app:
        if node.getRoleName() == 'frame':
            return node
    sys.exit('the application shows no frame')


def control(app, name):
    for node in window(app):
        if node.name == name:
            return node
    sys.exit(f'no control named {name!r}')


def main(command, *arguments):
    app = application()
    if command == 'tree':
        frame = window(app)
        print(describe(frame))
        for node in frame:
            print(describe(node))
    elif command == 'text':
        text = control(app, arguments[0]).queryText()
        print(text.getText(0, -1))
    elif command == 'press':
        node = control(app, arguments[0])
        node.queryAction().doAction(actions(node).index('Press'))
    elif command == 'messages':
        for node in app:
            if node.getRoleName() in ('alert', 'dialog'):
                print(' '.join(child.name for child in node if child.getRoleName() == 'label' and child.name))
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main(*sys.argv[1:])
