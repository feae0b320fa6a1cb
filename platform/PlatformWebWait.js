// platform/PlatformWebWait.js: the two imports of platform/PlatformWeb.cpp that wait for the
// event loop, as a library of the module's glue, in each build's way. kelvara-asyncify.js, for
// browsers without JavaScript Promise Integration, unwinds the engine's stack, runs the wait
// and rewinds it. kelvara.js in a browser's worker instantiates the module itself: the waiting
// imports, which return promises, are wrapped as suspending ones and main as the export that
// promises its result, so that the engine's stack is suspended while a promise is pending and
// goes on where it stopped once it settles; nothing else of the module changes. Under Node its
// imports return at once (platform/PlatformWeb.js reads the input on a thread of its own).
mergeInto(LibraryManager.library, {
#if ASYNCIFY
    YieldToEventLoop: function () {
        return Asyncify.handleAsync(KelvaraConsole.nextTask);
    },
    AwaitQueuedInput: function (milliseconds) {
        return Asyncify.handleAsync(function () { return KelvaraConsole.arrival(milliseconds); });
    },
#else
    YieldToEventLoop__deps: ['$InstantiateSuspending'],
    YieldToEventLoop: function () {
        return KelvaraConsole.nextTask();
    },
    AwaitQueuedInput: function (milliseconds) {
        return KelvaraConsole.arrival(milliseconds);
    },
    $InstantiateSuspending__postset: 'if (!ENVIRONMENT_IS_NODE) Module["instantiateWasm"] = InstantiateSuspending;',
    $InstantiateSuspending: function (imports, receiveInstance) {
        var env = imports['env'];
        env['YieldToEventLoop'] = new WebAssembly.Suspending(env['YieldToEventLoop']);
        env['AwaitQueuedInput'] = new WebAssembly.Suspending(env['AwaitQueuedInput']);
        WebAssembly.instantiateStreaming(fetch(wasmBinaryFile, { credentials: 'same-origin' }), imports)
            .then(function (result) {
                var exports = Object.assign({}, result.instance.exports);
                exports['main'] = WebAssembly.promising(exports['main']);
                receiveInstance({ exports: exports }, result.module);
            }, abort);
        return {};
    },
#endif
});
